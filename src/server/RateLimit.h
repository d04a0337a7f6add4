#pragma once

#include <QHash>
#include <QString>
#include <chrono>

// At most a set number of uploads a minute from one client address: each
// address has a bucket of that many, refilled evenly over a minute.
class TRateLimit {
public:
    using TClock = std::chrono::steady_clock;

    // 0 uploads a minute: no limit.
    explicit TRateLimit(int uploadsPerMinute) : FPerMinute(uploadsPerMinute) {}

    // Takes one upload from the client's bucket; false when it is empty, with
    // the seconds until the next one in retryAfter.
    bool Take(const QString& client, TClock::time_point now, int* retryAfter = nullptr);

private:
    struct TBucket {
        double Left;
        TClock::time_point Updated;
    };

    double Refilled(const TBucket& bucket, TClock::time_point now) const;
    void Prune(TClock::time_point now);

    int FPerMinute;
    QHash<QString, TBucket> FBuckets;
    int FTakesSincePrune = 0;
};
