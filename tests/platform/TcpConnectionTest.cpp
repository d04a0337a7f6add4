#include "platform/TcpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>

namespace {

// What one connection went through, in order.
struct TRecord {
    std::string Events;
    QByteArray Received;
    std::string Failure;

    TcpConnection::THandlers Handlers()
    {
        return {[this] { Events += "connected "; }, [this](const QByteArray& data) { Received += data; },
                [this] { Events += "closed"; }, [this](const std::string& reason) {
                    Events += "failed";
                    Failure = reason;
                }};
    }

    bool Ended() const { return Events.ends_with("closed") || Events.ends_with("failed"); }
};

TEST(TcpConnection, AHostThatIsNotFoundFailsWithoutConnecting)
{
    TRecord record;
    TcpConnection connection(record.Handlers());
    connection.ConnectToHost("a..b", 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.Ended(); }, 10000));
    EXPECT_EQ(record.Events, "failed");
    EXPECT_EQ(record.Failure, "Host not found");
}

// What is written before the connection stands goes out once it does.
TEST(TcpConnection, ReachesANamedHostSendsWhatWasWrittenAndReceivesTheAnswer)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer] {
            peer->write("echo " + peer->readAll());
            peer->disconnectFromHost();
        });
    });
    TRecord record;
    TcpConnection connection(record.Handlers());
    connection.Write("ping");
    connection.ConnectToHost("localhost", server.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.Ended(); }, 10000));
    EXPECT_EQ(record.Events, "connected closed");
    EXPECT_EQ(record.Received, "echo ping");
}

// A reset is the peer's end of the connection, as a close is.
TEST(TcpConnection, APeerThatResetsTheConnectionClosesIt)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer] {
            const linger resetAtClose{1, 0};
            setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetAtClose,
                       sizeof resetAtClose);
            peer->abort();
        });
    });
    TRecord record;
    TcpConnection connection(record.Handlers());
    connection.Write("x");
    connection.ConnectToHost("127.0.0.1", server.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.Ended(); }, 10000));
    EXPECT_EQ(record.Events, "connected closed");
}

// A lookup still out when the connection is given up answers no one.
TEST(TcpConnection, AConnectionGivenUpBeforeItsLookupEndsHearsNothing)
{
    TRecord record;
    {
        TcpConnection connection(record.Handlers());
        connection.ConnectToHost("a..b", 80);
    }
    QTest::qWait(200);
    EXPECT_EQ(record.Events, "");
}

}
