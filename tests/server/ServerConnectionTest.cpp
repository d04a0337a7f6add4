/*
 * Talks to a running server over sockets, often with hand-written request text, to pin down how a
 * connection is read, answered, timed out, refused and closed. The ServerConnection fixture holds
 * the settings and starts the server on the first call of Server(), so a test sets its limits
 * first and connects afterwards. The tests then compare the answers, whether the server closed the
 * connection and, in many cases, the lines it logged. Where a test needs the server to have
 * reached a state the client cannot see, such as a request half read, it sleeps 200 ms.
 */
#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/Protocol.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// One connection through a real socket: Beast's framing, the deadlines, the
// cap on connections, both address families, the stop and the log lines.

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

const std::string Script = std::string(ScriptPath) + "?";

// The game is the same for the same name and score, so calling this twice gives the repeated
// upload that the duplicate tests rely on.
std::string UploadTarget(const char* name, int score)
{
    const THighScoreEntry row = SignedEntry(name, "hidden@example.org", score, 3, {2023, 5, 6, 7, 8, 9}, 5);
    return UploadCommonPart(Script, "5", "Club") + UploadEntryPart(row, "x");
}

// Each header passed in must end with its own line break, since the one added here is the empty
// line that ends the headers. The request line has 13 bytes besides the target: 4 before it and 9
// after it.
std::string GetRequest(const std::string& target, const std::string& headers = "")
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n";
}

bool HasControlByte(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // A char may be signed: without the cast, bytes from 0x80 up, as in UTF-8 text, would be
        // negative and pass for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

class ServerConnection : public testing::Test {
protected:
    ServerConnection()
    {
        Settings.Database.File = (Folder.Path() / "scores.sqlite").string();
        // Far beyond the client's time limit: a close seen is a close at once.
        Settings.IdleTimeout = 60s;
    }

    // Starts the server on the first call and returns the same one from then on. Settings and the
    // address are handed over at that moment, so a test has to change them before its first call,
    // which is often hidden in the making of a connection.
    TTestServer& Server()
    {
        if (!FServer)
            FServer = std::make_unique<TTestServer>(Settings, FAddress);
        return *FServer;
    }

    // Works only before the first call of Server(). The IPv6 wildcard is expected to take IPv4
    // clients as well.
    void ListenOnEveryAddress() { FAddress = "::"; }

    TempFolder Folder;
    TServerSettings Settings;

private:
    std::string FAddress = "127.0.0.1";
    // Declared after Folder and so destroyed before it: the server goes before the folder that
    // holds its database.
    std::unique_ptr<TTestServer> FServer;
};

struct TFramingCase {
    const char* Name;
    std::string Request;
    int Status;
    const char* Reason;
};

class RefusedFraming : public ServerConnection, public testing::WithParamInterface<TFramingCase> {};

// Each case must leave exactly one log line, even when the request line itself could not be
// parsed, and the log must give the same reason as the answer.
TEST_P(RefusedFraming, IsAnsweredThenClosedAtOnceAndLogged)
{
    const TFramingCase& refused = GetParam();
    THttpConnection connection(Server().Port());
    connection.Send(refused.Request);
    const THttpAnswer answer = connection.Read();
    EXPECT_EQ(answer.Status, refused.Status);
    EXPECT_EQ(answer.Reason, refused.Reason);
    EXPECT_EQ(answer.Header("connection"), "close");
    EXPECT_TRUE(connection.ClosedByServer());
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(" " + std::to_string(refused.Status) + " \"" + refused.Reason + "\" "), std::string::npos)
        << log[0];
}

// 16 KB is 16384 bytes, so 17000 and 20000 lie above it. The last case fits into 16 KB but breaks
// a narrower limit of 4096 for the request line: the slash and 4083 letters make a target of 4084
// bytes, and the 13 bytes around it bring the line to 4097.
const TFramingCase FramingCases[] = {
    {"HeaderLineWithoutAColon", GetRequest("/", "No colon here\r\nConnection: close\r\n"), 400, "Bad request"},
    {"BadChunkSize", GetRequest("/", "Transfer-Encoding: chunked\r\n") + "zz\r\nabc\r\n0\r\n\r\n", 400, "Bad request"},
    {"UnknownVersion", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 400, "Bad request"},
    {"SpaceInTheTarget", "GET /a b HTTP/1.1\r\nHost: x\r\n\r\n", 400, "Bad request"},
    {"BodyOver16KB", GetRequest("/", "Content-Length: 20000\r\n") + std::string(20000, 'b'), 413, "Request body too large"},
    {"HeadersOver16KB", GetRequest("/", "X-Big: " + std::string(17000, 'h') + "\r\n"), 431, "Request headers too large"},
    {"RequestLineOver16KB", GetRequest("/" + std::string(20000, 'a')), 414, "Request line too long"},
    {"RequestLineOf4097Bytes", GetRequest("/" + std::string(4096 - 13, 'a')), 414, "Request line too long"},
};

// The case's Name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, so it must keep to these and be unique.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedFraming, testing::ValuesIn(FramingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ServerConnection, ReadsAndIgnoresABodyUpTo16KB)
{
    THttpConnection connection(Server().Port());
    // Exactly 16384 bytes, the largest body that is taken; FramingCases has the refusal of a
    // larger one.
    connection.Send("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 16384\r\n\r\n" + std::string(16384, 'G'));
    EXPECT_EQ(connection.Read().Status, 200);
    EXPECT_EQ(connection.Get("/nowhere").Status, 404) << "the body was not taken for the next request";
    // The slash, 4082 letters and 13 more bytes make 4096, one less than the line refused in
    // FramingCases.
    EXPECT_EQ(connection.Get("/" + std::string(4096 - 14, 'a')).Status, 404) << "a line of 4096 bytes is taken";
}

TEST_F(ServerConnection, AnswersPipelinedRequestsInOrder)
{
    THttpConnection connection(Server().Port());
    // All five requests go out in one send before any answer is read, so the reads below can match
    // answers to requests by their order alone.
    connection.Send(GetRequest(UploadTarget("Ann", 70)) + GetRequest(Script + "5") + GetRequest("/nowhere")
                    + "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n" + GetRequest(UploadTarget("Ann", 70)));
    const THttpAnswer stored = connection.Read();
    EXPECT_EQ(stored.Body, "Stored\n");
    const THttpAnswer page = connection.Read();
    EXPECT_EQ(page.Status, 200);
    EXPECT_NE(page.Body.find(">Ann<"), std::string::npos) << "answered after the upload was stored";
    EXPECT_EQ(connection.Read().Status, 404);
    // The flag marks the answer to a HEAD: it states the Content-Length of a body that does not
    // follow, and reading by that length would swallow the next answer.
    const THttpAnswer head = connection.Read(true);
    EXPECT_EQ(head.Status, 200);
    EXPECT_GT(std::stoi(head.Header("content-length")), 0);
    EXPECT_EQ(connection.Read().Body, "Already stored\n") << "the HEAD answer came without a body";
    EXPECT_EQ(connection.Get("/nowhere").Status, 404) << "and the connection goes on";
}

TEST_F(ServerConnection, AnswersARequestDrippedPastItsDeadlineWith408)
{
    // Short, so that the deadline passes early in the 20 s of dripping.
    Settings.RequestDeadline = 500ms;
    THttpConnection connection(Server().Port());
    std::atomic<bool> dripping = true;
    const auto start = TClock::now();
    // Sends from a second thread while this one waits in Read, so bytes keep arriving as the
    // deadline passes. It captures by reference and must be joined before connection and dripping
    // go out of scope.
    std::thread dripper([&] {
        // An exception that left the thread's function would end the whole test program.
        try {
            connection.Send("GET " + Script + "5 HTTP/1.1\r\nHost: x\r\nX-Drip: ");
            // A byte every 100 ms for up to 20 s: the deadline is not put back by any of them.
            for (int i = 0; i < 200 && dripping; ++i) {
                connection.Send("d");
                std::this_thread::sleep_for(100ms);
            }
        } catch (const std::runtime_error&) {
            // The server closed the connection under the dripping.
        }
    });
    const THttpAnswer answer = connection.Read();
    const bool stillDripping = dripping;
    const auto waited = TClock::now() - start;
    const bool closed = connection.ClosedByServer();
    dripping = false;
    // Joined before the checks: the ASSERT_EQ below returns on failure, and destroying a thread
    // that is still joinable calls std::terminate.
    dripper.join();
    EXPECT_EQ(answer.Status, 408);
    EXPECT_EQ(answer.Reason, "Request timeout");
    EXPECT_TRUE(stillDripping) << "answered while bytes kept coming";
    EXPECT_GE(waited, 500ms);
    EXPECT_TRUE(closed);
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_EQ(log.size(), 1u);
    // The request line had arrived in full, so its target is logged although the headers were
    // never finished.
    EXPECT_NE(log[0].find(" GET /cgi-brenmoor/HighScore?5 408 \"Request timeout\" "), std::string::npos) << log[0];
}

TEST_F(ServerConnection, ClosesIdleConnectionsAfterTheIdleTimeWithoutALogLine)
{
    Settings.IdleTimeout = 300ms;
    // Two kinds of idle connection: fresh sends nothing at all, while kept has had one request
    // answered and waits for the next.
    THttpConnection fresh(Server().Port());
    THttpConnection kept(Server().Port());
    EXPECT_EQ(kept.Get(Script + "5").Status, 200);
    const auto answered = TClock::now();
    EXPECT_TRUE(kept.ClosedByServer());
    EXPECT_GE(TClock::now() - answered, 300ms);
    EXPECT_TRUE(fresh.ClosedByServer()) << "a connection that never sent a byte is idle too";
    EXPECT_EQ(Server().LogLines().size(), 1u) << "only the answered request is logged";
}

TEST_F(ServerConnection, AtTheCapANewConnectionTakesThePlaceOfTheOldestIdleOne)
{
    Settings.MaxConnections = 2;
    THttpConnection oldest(Server().Port());
    THttpConnection newer(Server().Port());
    // The oldest is first both to connect and to be answered, so it is the oldest by either
    // measure.
    EXPECT_EQ(oldest.Get(Script + "5").Status, 200);
    EXPECT_EQ(newer.Get(Script + "5").Status, 200);
    // Until both wait, idle, for their next request.
    std::this_thread::sleep_for(200ms);
    THttpConnection third(Server().Port());
    EXPECT_EQ(third.Get(Script + "5").Status, 200);
    // The idle time is still 60 s in this test, so it is the cap that closed this connection.
    EXPECT_TRUE(oldest.ClosedByServer());
    EXPECT_EQ(newer.Get(Script + "5").Status, 200) << "the newer idle connection is kept";
}

TEST_F(ServerConnection, AtTheCapWithEveryConnectionBusyANewOneIsAnswered503)
{
    Settings.MaxConnections = 2;
    const std::string request = GetRequest(Script + "5");
    THttpConnection first(Server().Port());
    THttpConnection second(Server().Port());
    // The first 20 bytes end inside the request line: the server has begun a request it cannot
    // answer yet, which makes the connection busy, so it may not be closed to make room.
    first.Send(request.substr(0, 20));
    second.Send(request.substr(0, 20));
    // Until both have their request under way.
    std::this_thread::sleep_for(200ms);
    THttpConnection third(Server().Port());
    // The third connection sends nothing: the refusal comes on connecting, without waiting for a
    // request.
    const THttpAnswer refused = third.Read();
    EXPECT_EQ(refused.Status, 503);
    EXPECT_EQ(refused.Reason, "Server busy");
    EXPECT_EQ(refused.Header("connection"), "close");
    EXPECT_TRUE(third.ClosedByServer());
    // Completing both requests shows that the refusal left the connections under way untouched.
    first.Send(request.substr(20));
    second.Send(request.substr(20));
    EXPECT_EQ(first.Read().Status, 200);
    EXPECT_EQ(second.Read().Status, 200);
    const std::vector<std::string> log = Server().LogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find(" 503 \"Server busy\" ") != std::string::npos; }),
              1)
        << "the refusal is logged";
}

// The status line of a GET to [::1]:port; fails the test when the IPv6
// loopback address is not configured.
std::string StatusLineOverIpv6(unsigned short port, const std::string& target)
{
    const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        // ADD_FAILURE records the failure but does not leave the function, so the return is needed
        // to keep the bad descriptor from being used.
        ADD_FAILURE() << "no IPv6 socket here (" << std::strerror(errno) << "); the test needs ::1";
        return {};
    }
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    std::string received;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot connect to [::1]:" << port << " (" << std::strerror(errno)
                      << "); the test needs the IPv6 loopback address configured";
    } else {
        // Asking for the close is what ends the reading loop below: recv returns 0 once the server
        // hangs up. On a connection kept open the loop would go on waiting.
        const std::string request = GetRequest(target, "Connection: close\r\n");
        // With MSG_NOSIGNAL, a connection already closed by the server gives an error here instead
        // of a SIGPIPE that ends the program.
        EXPECT_EQ(::send(socket, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        char buffer[4096];
        for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(socket);
    // If no line break was received, find gives npos and the whole text is returned.
    return received.substr(0, received.find("\r\n"));
}

TEST_F(ServerConnection, ListeningOnEveryAddressAnswersBothFamilies)
{
    ListenOnEveryAddress();
    EXPECT_EQ(HttpGet(Server().Port(), Script + "5").Status, 200);
    EXPECT_EQ(StatusLineOverIpv6(Server().Port(), Script + "5"), "HTTP/1.1 200 OK");
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(" 127.0.0.1 GET "), std::string::npos) << "an IPv4 client shown as IPv4: " << log[0];
    EXPECT_NE(log[1].find(" ::1 GET "), std::string::npos) << log[1];
}

TEST_F(ServerConnection, StopClosesTheIdleAndAnswersTheRequestUnderWay)
{
    THttpConnection idle(Server().Port());
    EXPECT_EQ(idle.Get(Script + "5").Status, 200);
    THttpConnection busy(Server().Port());
    const std::string request = GetRequest(UploadTarget("Bea", 60));
    busy.Send(request.substr(0, 30));
    // Gives the server time to read the first 30 bytes; until then this connection would look idle
    // and could be closed like the other.
    std::this_thread::sleep_for(200ms);
    // Stop gets its own thread because this one still has to send the rest of the request that
    // Stop must let finish.
    std::thread stopper([this] { Server().Stop(); });
    // Seeing this close also shows that the stop has begun before the rest of the other request is
    // sent.
    EXPECT_TRUE(idle.ClosedByServer());
    busy.Send(request.substr(30));
    const THttpAnswer answer = busy.Read();
    // Waits for the stop to be complete, since an earlier attempt to connect could still succeed.
    stopper.join();
    EXPECT_EQ(answer.Body, "Stored\n");
    EXPECT_EQ(answer.Header("connection"), "close");
    EXPECT_THROW(THttpConnection{Server().Port()}, std::runtime_error) << "no new connection";
}

TEST_F(ServerConnection, AnswersAnUploadTheStoreDoesNotCommitInTimeWith503AndGoesOn)
{
    Settings.CommitTimeout = 300ms;
    THttpConnection connection(Server().Port());
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(Settings.Database.File.c_str(), &database), SQLITE_OK);
    // Lets the statement below wait up to 5 s for a lock the server may hold, where SQLite would
    // otherwise give up at once with SQLITE_BUSY.
    sqlite3_busy_timeout(database, 5000);
    // The write lock held elsewhere: the store's writer waits for it.
    ASSERT_EQ(sqlite3_exec(database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = TClock::now();
    const THttpAnswer late = connection.Get(UploadTarget("Cid", 80));
    EXPECT_GE(TClock::now() - start, 300ms);
    EXPECT_EQ(late.Status, 503);
    EXPECT_EQ(late.Reason, "Database unavailable");
    // Nothing was written in this transaction: the commit only releases the lock, so that the
    // waiting writer can go on.
    EXPECT_EQ(sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
    // The store's answer comes after the connection answered: it changes nothing.
    std::this_thread::sleep_for(200ms);
    // Only the status is checked, because the first upload may have been stored after its 503:
    // whether new or a repeat, this one is answered with 200.
    const THttpAnswer again = connection.Get(UploadTarget("Cid", 80));
    EXPECT_EQ(again.Status, 200);
    EXPECT_EQ(connection.Get(Script + "5").Status, 200);
}

struct TLoggedLineCase {
    const char* Name;
    std::string Request;
    // The target as the log must show it, with its raw control bytes written out.
    const char* Shown;
};

class LoggedRefusal : public ServerConnection, public testing::WithParamInterface<TLoggedLineCase> {};

TEST_P(LoggedRefusal, ShowsTheControlBytesOfItsLineEscaped)
{
    THttpConnection connection(Server().Port());
    connection.Send(GetParam().Request);
    EXPECT_EQ(connection.Read().Status, 400);
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(HasControlByte(log[0])) << log[0];
    EXPECT_NE(log[0].find(std::string(" GET ") + GetParam().Shown + " 400 "), std::string::npos) << log[0];
}

// A percent escape in the target is ordinary text and stays as sent. Only the raw byte after it is
// rewritten, so the single byte 0x1B turns into a backslash, an x and the digits 1B.
const TLoggedLineCase LoggedLineCases[] = {
    {"Escape", "GET /x%1B\x1b[2J HTTP/1.1\r\nHost: x\r\n\r\n", "/x%1B\\x1B[2J"},
    {"CarriageReturn", "GET /x\ry HTTP/1.1\r\nHost: x\r\n\r\n", "/x\\x0Dy"},
    {"Delete", "GET /x\x7f HTTP/1.1\r\nHost: x\r\n\r\n", "/x\\x7F"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoggedRefusal, testing::ValuesIn(LoggedLineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ServerConnection, LogsAnUploadAsStoredAndItsRepeatAsDuplicate)
{
    THttpConnection connection(Server().Port());
    EXPECT_EQ(connection.Get(UploadTarget("Dee", 90)).Body, "Stored\n");
    EXPECT_EQ(connection.Get(UploadTarget("Dee", 90)).Body, "Already stored\n");
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(" 200 stored "), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(" 200 duplicate "), std::string::npos) << log[1];
    // The mail address that UploadTarget sends begins with this word, so finding it would mean the
    // logged target gave the address away.
    EXPECT_EQ(log[0].find("hidden"), std::string::npos) << "no e-mail address: " << log[0];
}

}
