/*
 * Runs the blocking client against small servers on this machine and compares the message that Get
 * raises, or "" for success. The peer records the requests it receives, so the tests can also
 * check what was sent and that nothing was sent twice. Get keeps the event loop running while it
 * waits; the flood test counts timer ticks on that, and another test starts a second Get from
 * inside the first. Further cases cover refused connections, the time limit, redirects and
 * addresses that must be turned down.
 */
#include "platform/HttpClient.h"
#include "support/HttpPeer.h"
#include "support/Raised.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

// The reason a Get failed with, or "" when it succeeded.
std::string Failure(HttpClient& client)
{
    return RaisedMessage([&] { client.Get(); });
}

bool HasHeader(const THttpPeer::TRequest& request, const std::string& header)
{
    // Compares the whole "Name: value" line, including case and spacing.
    return std::find(request.Headers.begin(), request.Headers.end(), header) != request.Headers.end();
}

TEST(HttpClient, SendsThePathAndQueryByteForByteWithPragmaNoCache)
{
    THttpPeer peer;
    HttpClient client;
    // The escapes %31, %39 and %2D stand for characters that need none, and %E9 alone is not valid
    // UTF-8. A URL class that tidies addresses would alter them, and the request line below would
    // differ.
    client.URL = "http://" + peer.Address() + "/cgi-brenmoor/HighScore?5?Bo%20Ek?%31%39?%2D%E9";
    EXPECT_EQ(Failure(client), "");
    ASSERT_EQ(peer.Requests.size(), 1u);
    EXPECT_EQ(peer.Requests[0].Line, "GET /cgi-brenmoor/HighScore?5?Bo%20Ek?%31%39?%2D%E9 HTTP/1.1");
    EXPECT_TRUE(HasHeader(peer.Requests[0], "Pragma: no-cache"));
    EXPECT_TRUE(HasHeader(peer.Requests[0], "Host: " + peer.Address()));
}

struct TAnswerCase {
    const char* Name;
    THttpPeer::TRawAnswer Answer;
    const char* Reason;
};

std::ostream& operator<<(std::ostream& out, const TAnswerCase& answer)
{
    return out << answer.Name;
}

class AnAnswer : public testing::TestWithParam<TAnswerCase> {};

// The time limit is far above a loopback answer: a Get that waits for more
// than the answer's head fails with it.
TEST_P(AnAnswer, EndsTheGetWithItsReason)
{
    // The peer is created first because the client's URL needs its address.
    THttpPeer peer(GetParam().Answer);
    HttpClient client(5s);
    client.URL = "http://" + peer.Address() + "/x";
    EXPECT_EQ(Failure(client), GetParam().Reason);
    // Exactly one request, even where the connection closes without an answer: the client must not
    // try again by itself.
    EXPECT_EQ(peer.Requests.size(), 1u);
}

// NotFoundKeptOpen announces 9 bytes that are never sent, and ChunkedOkKeptOpen lacks its last
// chunk. Both must end at the head, or the Get would run into its time limit and fail with another
// reason.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnAnswer,
    testing::Values(
        TAnswerCase{"ServerError",
                    {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\noops!"},
                    "Internal Server Error"},
        TAnswerCase{"NotFound", {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}, "Not Found"},
        TAnswerCase{"NotFoundKeptOpen", {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n", true}, "Not Found"},
        TAnswerCase{"CloseWithoutAnswer", {""}, "The server closed the connection without an answer"},
        TAnswerCase{"ContinueThenClose", {"HTTP/1.1 100 Continue\r\n\r\n"},
                    "The server closed the connection without an answer"},
        TAnswerCase{"ContinueThenOk",
                    {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, ""},
        TAnswerCase{"NegativeStatus", {"HTTP/1.1 -200 OK\r\nContent-Length: 2\r\n\r\nok"},
                    "The server's answer has an invalid status"},
        TAnswerCase{"ContentLengthMinusOne", {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"},
                    "The server's answer has an invalid Content-Length"},
        TAnswerCase{"ChunkedOkKeptOpen",
                    {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n", true}, ""},
        TAnswerCase{"HeadCutOff", {"HTTP/1.1 200 OK\r\nContent-Le"}, "The server's answer was cut off"}),
    [](const testing::TestParamInfo<TAnswerCase>& info) { return std::string(info.param.Name); });

// A field of /proc/self/status in bytes: "VmRSS", resident now, or "VmHWM",
// the peak since the last reset.
std::size_t ResidentBytes(const std::string& field)
{
    // A line looks like "VmRSS:    1234 kB". The colon keeps a longer field name from matching,
    // stoul skips the blanks and stops before the unit, and 1024 turns kB into bytes. A field that
    // is not found gives 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stoul(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// The peak then starts again from what is resident now.
bool ResetPeakResidentBytes()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the write, so a refusal by the kernel shows only after the flush.
    return clear.flush().good();
}

// A server sends field after field as fast as it can: the client gives up
// at the bound, holds no more than about that, and the event loop runs
// between its reads all the while.
TEST(HttpClient, AHeadThatNeverEndsIsTooLongWhileTheEventLoopRuns)
{
    THeadFlood flood(5s, std::size_t{1} << 30);
    HttpClient client;
    client.URL = "http://" + flood.Address() + "/x";
    int ticksDuringFlood = 0;
    QTimer tick;
    // Flooding adds 1 or 0, so ticks before and after the flood do not count. The timer is
    // declared after what the lambda refers to and is therefore destroyed before it.
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksDuringFlood += flood.Flooding(); });
    // An interval of zero fires on each turn of the event loop, so a Get that blocked the loop
    // would leave the count at 0.
    tick.start(0);
    // Without the reset, the peak of an earlier test would count as growth here. It has to come
    // before the reading that growth is measured from.
    ASSERT_TRUE(ResetPeakResidentBytes());
    const std::size_t before = ResidentBytes("VmRSS");
    EXPECT_EQ(Failure(client), "Answer header too long");
    const std::size_t growth = ResidentBytes("VmHWM") - before;
    // The client's close may reach the server only after Get has returned, so the event loop is
    // given time to deliver it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return flood.ClosedByClient(); }));
    EXPECT_GT(ticksDuringFlood, 0);
    // 4 MiB, far below what a client that kept the whole flood would hold.
    EXPECT_LT(growth, 4u << 20);
}

TEST(HttpClient, ARedirectIsNotFollowedAndCountsAsAnAnswer)
{
    THttpPeer peer(THttpPeer::paRedirect);
    HttpClient client;
    client.URL = "http://" + peer.Address() + "/x";
    EXPECT_EQ(Failure(client), "");
    EXPECT_EQ(peer.Requests.size(), 1u);
}

TEST(HttpClient, ARefusedConnectionRaisesTheNetworksReason)
{
    HttpClient client;
    client.URL = "http://" + RefusingAddress() + "/x";
    // This text comes from the network layer, whereas the time limit below has a message of the
    // client's own.
    EXPECT_EQ(Failure(client), "Connection refused");
}

TEST(HttpClient, NoAnswerInTimeRaisesOurReason)
{
    THttpPeer peer(THttpPeer::paDelayed);
    peer.SetDelay(3000);
    HttpClient client(200ms);
    client.URL = "http://" + peer.Address() + "/x";
    // The limit of 200ms appears in seconds, as 0.2, and the server is named without the path.
    EXPECT_EQ(Failure(client), "No answer from " + peer.Address() + " within 0.2 seconds");
}

TEST(HttpClient, AGetWhileOneIsOutFailsAtOnceAndTheFirstStillEnds)
{
    THttpPeer peer(THttpPeer::paDelayed);
    HttpClient client;
    client.URL = "http://" + peer.Address() + "/first";
    std::string second;
    // Runs while the first Get is still waiting, so this call is nested inside it on the same
    // client. It must fail without disturbing the state of the outer one, which still has to
    // succeed.
    peer.OnRequest = [&](const THttpPeer::TRequest&) { second = Failure(client); };
    EXPECT_EQ(Failure(client), "");
    EXPECT_EQ(second, "Another request to the high-score server is still waiting for its answer");
    EXPECT_EQ(peer.Requests.size(), 1u);
}

TEST(HttpClient, AnAddressThatIsNotPlainHttpIsRefusedUnsent)
{
    HttpClient client;
    // A blank or line break let through would split the request line or add a header of its own.
    // The message repeats the address unchanged, line break included.
    for (const char* url : {"https://host/x", "http://host/a b", "http://ho st/x", "http://host/x\r\nX: y"}) {
        client.URL = url;
        EXPECT_EQ(Failure(client), std::string("Not a valid address: ") + url);
    }
}

}
