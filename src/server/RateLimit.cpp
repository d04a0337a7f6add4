/*
 * Counts each client's uploads with a bucket that is refilled only when it is looked at, by the
 * time passed since its last use, so no timer runs; one mutex guards the whole map.
 */
#include "server/RateLimit.h"

#include <algorithm>
#include <cmath>

double TRateLimit::Refilled(const TBucket& bucket, TClock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - bucket.Updated).count();
    // At 6 a minute, a bucket with 0.5 left holds 1.0 after 5 seconds.
    return std::min<double>(FPerMinute, bucket.Left + seconds * FPerMinute / 60.0);
}

bool TRateLimit::Take(const std::string& client, TClock::time_point now, int* retryAfter)
{
    if (FPerMinute <= 0)
        return true;
    const std::lock_guard lock(FMutex);
    if (++FTakesSincePrune >= 4096)
        Prune(now);
    auto found = FBuckets.find(client);
    if (found == FBuckets.end())
        found = FBuckets.emplace(client, TBucket{double(FPerMinute), now}).first;
    TBucket& bucket = found->second;
    bucket.Left = Refilled(bucket, now);
    bucket.Updated = now;
    if (bucket.Left >= 1.0) {
        bucket.Left -= 1.0;
        return true;
    }
    // At 6 a minute with 0.25 left, 0.75 * 60 / 6 = 7.5 becomes 8 seconds.
    if (retryAfter)
        *retryAfter = std::max(1, static_cast<int>(std::ceil((1.0 - bucket.Left) * 60.0 / FPerMinute)));
    return false;
}

// A full bucket is the same as none: forget it.
void TRateLimit::Prune(TClock::time_point now)
{
    FTakesSincePrune = 0;
    std::erase_if(FBuckets, [&](const auto& entry) { return Refilled(entry.second, now) >= FPerMinute; });
}
