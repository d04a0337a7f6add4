#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

// At most a set number of uploads a minute from one client: each client has
// a bucket of that many, refilled evenly over a minute. Safe to share between threads.
class TRateLimit {
public:
    using TClock = std::chrono::steady_clock;

    // 0 uploads a minute: no limit.
    explicit TRateLimit(int uploadsPerMinute) : FPerMinute(uploadsPerMinute) {}

    // Takes one upload from the client's bucket; false when it is empty, with
    // the seconds until the next one in retryAfter.
    bool Take(const std::string& client, TClock::time_point now, int* retryAfter = nullptr);

private:
    struct TBucket {
        double Left;
        TClock::time_point Updated;
    };

    double Refilled(const TBucket& bucket, TClock::time_point now) const;
    void Prune(TClock::time_point now);

    int FPerMinute;
    std::mutex FMutex;
    std::unordered_map<std::string, TBucket> FBuckets;
    int FTakesSincePrune = 0;
};
