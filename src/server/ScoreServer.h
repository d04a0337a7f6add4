#pragma once

#include "server/AccessLog.h"
#include "server/DatabaseAddress.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

struct TServerSettings {
    TDatabaseAddress Database;
    // Uploads a minute from one client before 429; 0 for no limit.
    int UploadsPerMinute = 600;
    // Behind a reverse proxy the client is the last address of X-Forwarded-For.
    bool BehindProxy = false;
    TLogSink Log;
    // A kept-alive connection with no request begun for this long is closed.
    std::chrono::milliseconds IdleTimeout{30000};
    // A request's line and headers not in within this of its first byte: 408.
    std::chrono::milliseconds RequestDeadline{10000};
    // An upload not committed within this: 503.
    std::chrono::milliseconds CommitTimeout{5000};
    // Open connections at most; 0 for as many as the descriptor limit leaves room for.
    std::size_t MaxConnections = 0;
    // Threads that serve the connections; 0 for one a core.
    int Threads = 0;
};

// The high-score server: Boost.Beast owns every connection and hands each
// request, its target as sent, to the routes; uploads and pages go through the
// score store, which answers after a durable commit.
class TScoreServer {
public:
    explicit TScoreServer(TServerSettings settings);
    ~TScoreServer();
    TScoreServer(const TScoreServer&) = delete;
    TScoreServer& operator=(const TScoreServer&) = delete;

    // Binds and listens on the address ("127.0.0.1", "::" for every address of
    // both families); returns the port (the chosen one for port 0). Raises
    // std::runtime_error when it cannot. Call before Open.
    unsigned short Listen(const std::string& address, unsigned short port);

    // Opens the database (its schema created or upgraded); raises TStoreError.
    void Open();

    // Serves until stopped and finished: returns once every connection is
    // closed and the database with them.
    void Run();

    // The end, from any thread: takes no new connection, closes the idle ones,
    // answers the requests under way and closes their connections, then
    // closes the database. Connections still open after the grace time are
    // cut; asked again with no grace, it cuts them at once.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
    bool Stopping() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};
