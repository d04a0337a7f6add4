#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

// The open connections of a server under a cap, each busy or idle. At the cap
// a new connection takes the place of the one idle longest; with none idle it
// is refused. A connection is idle while it waits for the first byte of a
// request, a fresh one too: it holds a descriptor and asks nothing. Safe to
// share between threads.
class TConnectionLimit {
public:
    using TPlace = std::uint64_t;
    // Makes a connection close; called on any thread, so it only hands the
    // close to the connection's own thread.
    using TClose = std::function<void()>;

    explicit TConnectionLimit(std::size_t maximum) : FMaximum(maximum) {}

    // A busy place for a new connection, or nothing when every place is busy.
    std::optional<TPlace> Enter(TClose close);
    // The connection waits for its next request; false when it is to close
    // instead, as the server stops.
    bool Idle(TPlace place);
    // A request begins; false when the connection was told to close.
    bool Busy(TPlace place);
    void Leave(TPlace place);

    // From now on no connection stays idle: closes the idle ones, and calls
    // done once no connection is left.
    void CloseIdle(std::function<void()> done);
    bool Closing() const;
    // Closes every connection, busy or not.
    void CloseAll();

private:
    struct TEntry {
        TClose Close;
        // When it became idle, in the order of FIdle; 0 while busy.
        std::uint64_t IdleSince = 0;
        bool Closed = false;
    };

    // Marks the entry closed and returns its close, to call without the lock.
    TClose Closed(TEntry& entry);
    std::function<void()> DoneIfEmpty();

    const std::size_t FMaximum;
    mutable std::mutex FMutex;
    std::unordered_map<TPlace, TEntry> FEntries;
    std::map<std::uint64_t, TPlace> FIdle;
    // Entries told to close that have not left yet: their places are taken back.
    std::size_t FClosed = 0;
    TPlace FLastPlace = 0;
    std::uint64_t FLastIdle = 0;
    bool FClosingAll = false;
    std::function<void()> FDone;
};

// The cap for the setting: the number given or, for 0, the descriptor limit
// (its soft limit raised to the hard one) less a reserve for the database,
// the log and the listener.
std::size_t ConnectionCap(std::size_t maxConnections);
