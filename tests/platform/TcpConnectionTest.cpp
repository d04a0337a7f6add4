#include "platform/TcpConnection.h"

#include "support/HttpPeer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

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

    // Writes, then connects, and waits for the connection's end.
    bool Exchange(const std::string& host, std::uint16_t port, const QByteArray& written)
    {
        TcpConnection connection(Handlers());
        connection.Write(written);
        connection.ConnectToHost(host, port);
        return QTest::qWaitFor([&] { return Ended(); }, 10000);
    }
};

// A loopback server that answers each client's first bytes as told.
struct TPeer {
    explicit TPeer(const std::function<void(QTcpSocket*)>& answer)
    {
        Listening = Server.listen(QHostAddress::LocalHost);
        QObject::connect(&Server, &QTcpServer::newConnection, [this, answer] {
            QTcpSocket* client = Server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, [client, answer] { answer(client); });
        });
    }

    std::uint16_t Port() const { return Server.serverPort(); }

    QTcpServer Server;
    bool Listening = false;
};

TEST(TcpConnection, AHostThatIsNotFoundFailsWithoutConnecting)
{
    TRecord record;
    ASSERT_TRUE(record.Exchange("a..b", 80, ""));
    EXPECT_EQ(record.Events, "failed");
    EXPECT_EQ(record.Failure, "Host not found");
}

// What is written before the connection stands goes out once it does.
TEST(TcpConnection, ReachesANamedHostSendsWhatWasWrittenAndReceivesTheAnswer)
{
    const TPeer peer([](QTcpSocket* client) {
        client->write("echo " + client->readAll());
        client->disconnectFromHost();
    });
    ASSERT_TRUE(peer.Listening);
    TRecord record;
    ASSERT_TRUE(record.Exchange("localhost", peer.Port(), "ping"));
    EXPECT_EQ(record.Events, "connected closed");
    EXPECT_EQ(record.Received, "echo ping");
}

// A reset is the peer's end of the connection, as a close is.
TEST(TcpConnection, APeerThatResetsTheConnectionClosesIt)
{
    const TPeer peer([](QTcpSocket* client) {
        const linger resetAtClose{1, 0};
        setsockopt(static_cast<int>(client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetAtClose,
                   sizeof resetAtClose);
        client->abort();
    });
    ASSERT_TRUE(peer.Listening);
    TRecord record;
    ASSERT_TRUE(record.Exchange("127.0.0.1", peer.Port(), "x"));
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

// Closed while its host's name is looked up, a connection is never made.
TEST(TcpConnection, AConnectionClosedBeforeItsLookupEndsIsNeverMade)
{
    const TPeer peer([](QTcpSocket*) {});
    ASSERT_TRUE(peer.Listening);
    TRecord record;
    TcpConnection connection(record.Handlers());
    connection.ConnectToHost("localhost", peer.Port());
    connection.Close();
    QTest::qWait(200);
    EXPECT_EQ(record.Events, "");
}

// A slow reader of a fast sender: more is always waiting, yet each read
// takes at most ReadBytesPerWake and the event loop runs between reads.
TEST(TcpConnection, ReadsABoundedPieceAtEachReadinessAndLetsTheEventLoopRunBetween)
{
    constexpr std::size_t sent = std::size_t{1} << 20;
    THeadFlood flood(10s, sent);
    std::vector<std::size_t> pieces;
    int ticks = 0;
    int ticksAtLastPiece = 0;
    int readsAfterATick = 0;
    bool ended = false;
    TcpConnection connection({[] {},
                              [&](const QByteArray& data) {
                                  pieces.push_back(static_cast<std::size_t>(data.size()));
                                  readsAfterATick += pieces.size() > 1 && ticks > ticksAtLastPiece;
                                  ticksAtLastPiece = ticks;
                                  std::this_thread::sleep_for(1ms);
                              },
                              [&] { ended = true; }, [&](const std::string&) { ended = true; }});
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(0);
    connection.ConnectToHost("127.0.0.1", flood.Port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    std::size_t received = 0;
    for (const std::size_t piece : pieces) {
        EXPECT_LE(piece, TcpConnection::ReadBytesPerWake);
        received += piece;
    }
    EXPECT_EQ(received, sent);
    EXPECT_GT(readsAfterATick, 0);
}

}
