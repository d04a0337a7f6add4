#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QTcpSocket;

// A small HTTP server on 127.0.0.1 for tests and benchmarks: it records each
// request and answers as the case needs.
class THttpPeer : public QObject {
public:
    enum TAnswer { paOk, paServerError, paClose, paDelayed, paRedirect };

    // An answer as its bytes, sent as they stand; then the connection is
    // closed, or kept open for as long as the peer lives.
    struct TRawAnswer {
        QByteArray Bytes;
        bool KeepOpen = false;
    };

    struct TRequest {
        // "GET /path HTTP/1.1"
        std::string Line;
        std::vector<std::string> Headers;
    };

    explicit THttpPeer(TAnswer answer = paOk);
    explicit THttpPeer(TRawAnswer answer);

    // "127.0.0.1:port"
    std::string Address() const;
    void SetAnswer(TAnswer answer);
    // How long a delayed answer waits.
    void SetDelay(int milliseconds) { FDelay = milliseconds; }
    // Called with each request as it arrives, before it is answered.
    std::function<void(const TRequest&)> OnRequest;

    std::vector<TRequest> Requests;

private:
    void Accept();
    void Read(QTcpSocket* socket, QByteArray& received);
    void Answer(QTcpSocket* socket);

    QTcpServer FServer;
    TRawAnswer FAnswer;
    bool FDelayed = false;
    int FDelay = 300;
};

// A loopback address where nothing listens: connections are refused.
std::string RefusingAddress();

// A server on 127.0.0.1 that answers its first connection with a head that
// never ends ("HTTP/1.1 200 OK" and field after field), sent from a thread of
// its own as fast as the connection takes it, until the client closes the
// connection or the time or the bytes given are spent; then it closes too.
class THeadFlood {
public:
    THeadFlood(std::chrono::milliseconds longest, std::size_t mostBytes);
    ~THeadFlood();
    THeadFlood(const THeadFlood&) = delete;
    THeadFlood& operator=(const THeadFlood&) = delete;

    // "127.0.0.1:port"
    std::string Address() const;
    std::uint16_t Port() const { return FPort; }
    // The flood has begun and not yet ended.
    bool Flooding() const { return FSentBytes > 0 && !FEnded; }
    // The flood ended because the client closed the connection.
    bool ClosedByClient() const { return FClosedByClient; }

private:
    void Flood(std::chrono::milliseconds longest, std::size_t mostBytes);
    bool SendUntilClosed(int connection, std::chrono::steady_clock::time_point deadline, std::size_t mostBytes);

    int FListener = -1;
    std::uint16_t FPort = 0;
    std::atomic<std::size_t> FSentBytes{0};
    std::atomic<bool> FEnded{false};
    std::atomic<bool> FClosedByClient{false};
    std::thread FThread;
};
