#include "support/HttpPeer.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <stdexcept>

THttpPeer::THttpPeer(TAnswer answer) : FAnswer(answer)
{
    if (!FServer.listen(QHostAddress::LocalHost))
        throw std::runtime_error("the test peer cannot listen");
    connect(&FServer, &QTcpServer::newConnection, this, &THttpPeer::Accept);
}

std::string THttpPeer::Address() const
{
    return "127.0.0.1:" + std::to_string(FServer.serverPort());
}

void THttpPeer::Accept()
{
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] { Read(socket, *received); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void THttpPeer::Read(QTcpSocket* socket, QByteArray& received)
{
    received += socket->readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = received.left(end).split('\n');
    TRequest request{lines.front().trimmed().toStdString(), {}};
    for (const QByteArray& line : lines.mid(1))
        request.Headers.push_back(line.trimmed().toStdString());
    received.clear();
    Requests.push_back(request);
    if (OnRequest)
        OnRequest(request);
    if (FAnswer == paDelayed)
        QTimer::singleShot(FDelay, socket, [this, socket] { Answer(socket); });
    else
        Answer(socket);
}

void THttpPeer::Answer(QTcpSocket* socket)
{
    if (FAnswer == paServerError)
        socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\noops!");
    else if (FAnswer == paRedirect)
        socket->write("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
    else if (FAnswer != paClose)
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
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
