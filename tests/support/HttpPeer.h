#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <string>
#include <vector>

class QTcpSocket;

// A small HTTP server on 127.0.0.1 for tests and benchmarks: it records each
// request and answers as the case needs.
class THttpPeer : public QObject {
public:
    enum TAnswer { paOk, paServerError, paClose, paDelayed, paRedirect };

    struct TRequest {
        // "GET /path HTTP/1.1"
        std::string Line;
        std::vector<std::string> Headers;
    };

    explicit THttpPeer(TAnswer answer = paOk);

    // "127.0.0.1:port"
    std::string Address() const;
    void SetAnswer(TAnswer answer) { FAnswer = answer; }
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
    TAnswer FAnswer;
    int FDelay = 300;
};

// A loopback address where nothing listens: connections are refused.
std::string RefusingAddress();
