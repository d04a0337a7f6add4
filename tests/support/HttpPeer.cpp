/*
 * Answers HTTP clients on the loopback address in two ways. THttpPeer works through Qt signals: a
 * connection is accepted, its bytes gather until the blank line that ends a head, the request is
 * recorded and reported, and then the stored bytes go out. THeadFlood needs no event loop: its
 * constructor opens the listening socket and starts a thread that serves one connection with
 * blocking calls and reports through atomics. Both let the system pick the port, so an address is
 * known only after construction.
 */
#include "support/HttpPeer.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

THttpPeer::TRawAnswer CannedAnswer(THttpPeer::TAnswer answer)
{
    switch (answer) {
    case THttpPeer::paServerError:
        return {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\noops!"};
    case THttpPeer::paRedirect:
        return {"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"};
    case THttpPeer::paClose:
        return {""};
    case THttpPeer::paOk:
    case THttpPeer::paDelayed:
        break;
    }
    return {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"};
}

}

THttpPeer::THttpPeer(TAnswer answer) : THttpPeer(CannedAnswer(answer))
{
    // The delegated constructor sees only the bytes, which are the same for paOk and paDelayed, so
    // the wait is noted here.
    FDelayed = answer == paDelayed;
}

THttpPeer::THttpPeer(TRawAnswer answer) : FAnswer(std::move(answer))
{
    if (!FServer.listen(QHostAddress::LocalHost))
        throw std::runtime_error("the test peer cannot listen");
    connect(&FServer, &QTcpServer::newConnection, this, &THttpPeer::Accept);
}

void THttpPeer::SetAnswer(TAnswer answer)
{
    // The bytes are read when an answer is sent, so a delayed answer still waiting goes out with
    // the new ones.
    FAnswer = CannedAnswer(answer);
    FDelayed = answer == paDelayed;
}

std::string THttpPeer::Address() const
{
    return "127.0.0.1:" + std::to_string(FServer.serverPort());
}

void THttpPeer::Accept()
{
    // Several connections may be waiting by the time the signal is handled, so the queue is
    // emptied.
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] { Read(socket, *received); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void THttpPeer::Read(QTcpSocket* socket, QByteArray& received)
{
    received += socket->readAll();
    // A head may come in pieces; an incomplete one stays in the buffer for the next readyRead.
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = received.left(end).split('\n');
    TRequest request{lines.front().trimmed().toStdString(), {}};
    for (const QByteArray& line : lines.mid(1))
        request.Headers.push_back(line.trimmed().toStdString());
    received.clear();
    // Recorded first, so OnRequest finds the request already in Requests.
    Requests.push_back(request);
    if (OnRequest)
        OnRequest(request);
    // The socket is the timer's context: if it is deleted before the delay is over, the answer is
    // dropped with it.
    if (FDelayed)
        QTimer::singleShot(FDelay, socket, [this, socket] { Answer(socket); });
    else
        Answer(socket);
}

void THttpPeer::Answer(QTcpSocket* socket)
{
    socket->write(FAnswer.Bytes);
    // disconnectFromHost closes only after the bytes just written have gone out.
    if (!FAnswer.KeepOpen)
        socket->disconnectFromHost();
}

std::string RefusingAddress()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return "127.0.0.1:" + std::to_string(port);
}

THeadFlood::THeadFlood(std::chrono::milliseconds longest, std::size_t mostBytes)
{
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, which lets the system choose; getsockname reads the
    // choice back.
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<const sockaddr*>(&address), length) != 0
        || ::listen(FListener, 1) != 0
        || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the flooding peer cannot listen");
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this, longest, mostBytes] { Flood(longest, mostBytes); });
}

THeadFlood::~THeadFlood()
{
    // Flood still uses the listener, so the thread has to end before it is closed.
    FThread.join();
    ::close(FListener);
}

std::string THeadFlood::Address() const
{
    return "127.0.0.1:" + std::to_string(FPort);
}

void THeadFlood::Flood(std::chrono::milliseconds longest, std::size_t mostBytes)
{
    const auto deadline = std::chrono::steady_clock::now() + longest;
    pollfd listener{FListener, POLLIN, 0};
    // The wait for a client is bounded too, or a test that makes no connection would hang in the
    // destructor.
    const bool knocked = ::poll(&listener, 1, static_cast<int>(longest.count())) == 1;
    const int connection = knocked ? ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (connection < 0)
        return;
    // The outcome is stored before FEnded, so whoever sees the flood over reads the final
    // ClosedByClient.
    FClosedByClient = SendUntilClosed(connection, deadline, mostBytes);
    FEnded = true;
    // The client closes once it has read the rest; a close with its
    // request unread would reset the connection and drop what is in flight.
    const timeval patience{5, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::shutdown(connection, SHUT_WR);
    char request[4096];
    while (::recv(connection, request, sizeof request, 0) > 0) {
    }
    ::close(connection);
}

bool THeadFlood::SendUntilClosed(int connection, std::chrono::steady_clock::time_point deadline,
                                 std::size_t mostBytes)
{
    // A bounded wait for room, so the deadline is seen.
    const timeval patience{0, 50000};
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    // Each field is 9 + 53 + 2 = 64 bytes, so 64 of them fill the block to exactly 4096.
    std::string fields;
    while (fields.size() < 4096)
        fields += "X-Flood: " + std::string(53, 'y') + "\r\n";
    std::string_view rest = "HTTP/1.1 200 OK\r\n";
    while (FSentBytes < mostBytes && std::chrono::steady_clock::now() < deadline) {
        if (rest.empty())
            rest = fields;
        // The last piece is cut to the bytes left, so FSentBytes stops at mostBytes. MSG_NOSIGNAL
        // turns a closed connection into an error instead of a signal that would end the process.
        const ssize_t sent
            = ::send(connection, rest.data(), std::min(rest.size(), mostBytes - FSentBytes), MSG_NOSIGNAL);
        // EAGAIN is the 50 ms wait running out and EINTR an interruption; both go round again to
        // check the deadline.
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return true;
        if (sent > 0) {
            rest.remove_prefix(static_cast<std::size_t>(sent));
            FSentBytes += static_cast<std::size_t>(sent);
        }
    }
    return false;
}
