/*
 * Limits how many connections are open at once and closes idle ones to make room or to shut down.
 * A connection gets its place from Enter, calls Idle and Busy around a wait, and gives the place
 * up with Leave. Closing marks the entry, which stays until Leave. FMutex guards the shared state,
 * and callbacks run after it is released, so that one may call back into the class.
 */
#include "server/ConnectionLimit.h"

#include <algorithm>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// Descriptors kept for the database, the log, the listener and the store's threads.
constexpr std::size_t DescriptorReserve = 64;
// Beyond this many connections the memory runs out before the descriptors do.
constexpr std::size_t SaneMaximum = 1000000;
constexpr std::size_t UsualDescriptorLimit = 1024;

void CallAll(const std::vector<TConnectionLimit::TClose>& closes)
{
    for (const TConnectionLimit::TClose& close : closes)
        close();
}

// The soft limit on descriptors, raised as far as the hard limit lets it.
std::size_t DescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return UsualDescriptorLimit;
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, SaneMaximum + DescriptorReserve);
    const rlimit raised{wanted, limit.rlim_max};
    // An unlimited soft limit is not below wanted, so it is returned as it is and ConnectionCap
    // cuts it down. If raising fails, the present limit stands.
    if (limit.rlim_cur < wanted && setrlimit(RLIMIT_NOFILE, &raised) == 0)
        return static_cast<std::size_t>(wanted);
    return static_cast<std::size_t>(limit.rlim_cur);
}

}

std::optional<TConnectionLimit::TPlace> TConnectionLimit::Enter(TClose close)
{
    TClose roomMade;
    std::unique_lock lock(FMutex);
    // Entries marked closed no longer count. With a maximum of 2 and two open, one of them idle,
    // the idle one is closed and the new one added: three entries less one closed is 2.
    if (FEntries.size() - FClosed >= FMaximum) {
        if (FIdle.empty())
            return std::nullopt;
        const TPlace oldest = FIdle.begin()->second;
        roomMade = Closed(FEntries.at(oldest));
    }
    const TPlace place = ++FLastPlace;
    FEntries.emplace(place, TEntry{std::move(close)});
    lock.unlock();
    if (roomMade)
        roomMade();
    return place;
}

bool TConnectionLimit::Idle(TPlace place)
{
    const std::lock_guard lock(FMutex);
    TEntry& entry = FEntries.at(place);
    if (FClosingAll || entry.Closed)
        return false;
    // The rising number puts the connection idle longest first in FIdle.
    entry.IdleSince = ++FLastIdle;
    FIdle.emplace(entry.IdleSince, place);
    return true;
}

bool TConnectionLimit::Busy(TPlace place)
{
    const std::lock_guard lock(FMutex);
    TEntry& entry = FEntries.at(place);
    FIdle.erase(entry.IdleSince);
    entry.IdleSince = 0;
    return !entry.Closed;
}

void TConnectionLimit::Leave(TPlace place)
{
    std::unique_lock lock(FMutex);
    // The place must come from Enter and not have left yet: the result of find is used unchecked.
    const auto found = FEntries.find(place);
    FIdle.erase(found->second.IdleSince);
    if (found->second.Closed)
        --FClosed;
    FEntries.erase(found);
    const std::function<void()> done = DoneIfEmpty();
    lock.unlock();
    if (done)
        done();
}

void TConnectionLimit::CloseIdle(std::function<void()> done)
{
    std::vector<TClose> closes;
    std::unique_lock lock(FMutex);
    FClosingAll = true;
    FDone = std::move(done);
    // Closed takes the entry out of FIdle, which ends the loop. Busy connections stay, and Idle
    // refuses them once their request is done.
    while (!FIdle.empty()) {
        const TPlace place = FIdle.begin()->second;
        closes.push_back(Closed(FEntries.at(place)));
    }
    const std::function<void()> finished = DoneIfEmpty();
    lock.unlock();
    CallAll(closes);
    if (finished)
        finished();
}

bool TConnectionLimit::Closing() const
{
    const std::lock_guard lock(FMutex);
    return FClosingAll;
}

void TConnectionLimit::CloseAll()
{
    std::vector<TClose> closes;
    std::unique_lock lock(FMutex);
    // Closed entries are skipped, or FClosed would count them twice.
    for (auto& [place, entry] : FEntries)
        if (!entry.Closed)
            closes.push_back(Closed(entry));
    lock.unlock();
    CallAll(closes);
}

// Call with FMutex held. The callback is returned, not called, so that the caller can run it after
// unlocking.
TConnectionLimit::TClose TConnectionLimit::Closed(TEntry& entry)
{
    FIdle.erase(entry.IdleSince);
    entry.IdleSince = 0;
    entry.Closed = true;
    ++FClosed;
    return entry.Close;
}

// The callback of CloseIdle, taken once, when the last connection has left.
std::function<void()> TConnectionLimit::DoneIfEmpty()
{
    if (!FClosingAll || !FEntries.empty())
        return nullptr;
    return std::exchange(FDone, nullptr);
}

std::size_t ConnectionCap(std::size_t maxConnections)
{
    if (maxConnections != 0)
        return maxConnections;
    const std::size_t descriptors = DescriptorLimit();
    // 1024 descriptors give 1024 - 64 = 960 connections. At 128 or fewer half are used, 100 giving
    // 50, since taking off the reserve would leave too few or wrap below zero.
    if (descriptors <= 2 * DescriptorReserve)
        return std::max<std::size_t>(descriptors / 2, 1);
    return std::min(descriptors - DescriptorReserve, SaneMaximum);
}
