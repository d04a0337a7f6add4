#include "platform/HttpClient.h"
#include "support/HttpPeer.h"
#include "support/Raised.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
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
    return std::find(request.Headers.begin(), request.Headers.end(), header) != request.Headers.end();
}

TEST(HttpClient, SendsThePathAndQueryByteForByteWithPragmaNoCache)
{
    THttpPeer peer;
    HttpClient client;
    client.URL = "http://" + peer.Address() + "/cgi-brenmoor/HighScore?5?Bo%20Ek?%31%39?%2D%E9";
    EXPECT_EQ(Failure(client), "");
    ASSERT_EQ(peer.Requests.size(), 1u);
    EXPECT_EQ(peer.Requests[0].Line, "GET /cgi-brenmoor/HighScore?5?Bo%20Ek?%31%39?%2D%E9 HTTP/1.1");
    EXPECT_TRUE(HasHeader(peer.Requests[0], "Pragma: no-cache"));
    EXPECT_TRUE(HasHeader(peer.Requests[0], "Host: " + peer.Address()));
}

struct TFailureCase {
    THttpPeer::TAnswer Answer;
    const char* Reason;
};

class FailedAnswer : public testing::TestWithParam<TFailureCase> {};

TEST_P(FailedAnswer, RaisesItsReason)
{
    THttpPeer peer(GetParam().Answer);
    HttpClient client;
    client.URL = "http://" + peer.Address() + "/x";
    EXPECT_EQ(Failure(client), GetParam().Reason);
    EXPECT_EQ(peer.Requests.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedAnswer,
                         testing::Values(TFailureCase{THttpPeer::paServerError, "Internal Server Error"},
                                         TFailureCase{THttpPeer::paClose,
                                                      "The server closed the connection without an answer"}));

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
    EXPECT_EQ(Failure(client), "Connection refused");
}

TEST(HttpClient, NoAnswerInTimeRaisesOurReason)
{
    THttpPeer peer(THttpPeer::paDelayed);
    peer.SetDelay(3000);
    HttpClient client(200ms);
    client.URL = "http://" + peer.Address() + "/x";
    EXPECT_EQ(Failure(client), "No answer from " + peer.Address() + " within 0.2 seconds");
}

TEST(HttpClient, AGetWhileOneIsOutFailsAtOnceAndTheFirstStillEnds)
{
    THttpPeer peer(THttpPeer::paDelayed);
    HttpClient client;
    client.URL = "http://" + peer.Address() + "/first";
    std::string second;
    peer.OnRequest = [&](const THttpPeer::TRequest&) { second = Failure(client); };
    EXPECT_EQ(Failure(client), "");
    EXPECT_EQ(second, "Another request to the high-score server is still waiting for its answer");
    EXPECT_EQ(peer.Requests.size(), 1u);
}

TEST(HttpClient, AnAddressThatIsNotPlainHttpIsRefusedUnsent)
{
    HttpClient client;
    for (const char* url : {"https://host/x", "http://host/a b", "http://ho st/x", "http://host/x\r\nX: y"}) {
        client.URL = url;
        EXPECT_EQ(Failure(client), std::string("Not a valid address: ") + url);
    }
}

}
