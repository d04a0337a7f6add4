#pragma once

#include "server/ScoreServer.h"

#include <QThread>
#include <mutex>
#include <string>
#include <vector>

// A blokkari-server core in a thread of its own on a free loopback port, so
// that a test may wait on sockets and processes while it answers.
class TTestServer {
public:
    // Raises what the server raised (TStoreError, std::runtime_error).
    explicit TTestServer(TServerSettings settings);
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
    class TThread;
    std::unique_ptr<TThread> FThread;
    unsigned short FPort = 0;
    mutable std::mutex FLogMutex;
    std::vector<std::string> FLog;
};
