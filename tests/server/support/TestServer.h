#pragma once

#include "server/ScoreServer.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A blokkari-server core serving on threads of its own from a free port, so
// that a test may wait on sockets and processes while it answers.
class TTestServer {
public:
    // Listens on the address ("127.0.0.1", or "::" for both families) and
    // opens the database; raises what the server raised (TStoreError,
    // std::runtime_error).
    explicit TTestServer(TServerSettings settings, const std::string& address = "127.0.0.1");
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    unsigned short Port() const { return FPort; }
    // "127.0.0.1:port", as the game's HiServer setting takes it.
    std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }
    std::vector<std::string> LogLines() const;
    // Stops the server as SIGTERM does and waits until it finished.
    void Stop();

private:
    mutable std::mutex FLogMutex;
    std::vector<std::string> FLog;
    std::unique_ptr<TScoreServer> FServer;
    unsigned short FPort = 0;
    std::thread FThread;
};
