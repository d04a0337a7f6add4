/*
 * Starts the high-score server, sends it requests over HTTP and compares the answers, the pages,
 * the JSON and the log with what is expected. The parameterised tests take the backend as their
 * parameter and build their request targets with the small helpers at the top, so a row is signed,
 * encoded and sent much as a client would do it. The ServerHttp fixture picks a fresh database in
 * its constructor but starts the server only at the first request, which leaves a test time to
 * change the settings. Two further tests delete the file under a running server and so concern
 * SQLite alone.
 */
#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/Protocol.h"
#include "server/Database.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/Postgres.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <thread>

// The HTTP tests, each against SQLite and against PostgreSQL.

namespace {

enum class TBackend { SQLite, PostgreSQL };

// Ends in the question mark, so that the first field can be appended directly: Script + "5" asks
// for the table of five colours.
const std::string Script = std::string(ScriptPath) + "?";
// Thirteen fields, counted from 0: colour count 5, organisation, year 1999, month 5, day 31, hour
// 14, minute 5, second 9, score 1234, level 2, name, e-mail address and the check value
// -112916517. The numbers after the organisation are percent-encoded digit by digit. WithField
// relies on these positions.
const std::string KnownExample = Script + "5?Chess%20Club?%31%39%39%39?%35?%33%31?%31%34?%35?%39?%31%32%33%34?%32?"
                                         "Bo%20Ek?none?%2D%31%31%32%39%31%36%35%31%37";

// A signed row with level 4 and a date in June 2023 at 09:30:15, of which only the day can be
// chosen. The colour count goes into the signing, so pass the same count here and in the upload
// that carries the row.
THighScoreEntry Row(const std::string& name, int score, int colourCount, int day = 12, const char* email = "ann@example.org")
{
    return SignedEntry(name, email, score, 4, {2023, 6, day, 9, 30, 15}, colourCount);
}

// The target the game's high-score window sends for the row.
std::string UploadTarget(const THighScoreEntry& row, int colourCount, const std::string& organisation)
{
    // The target is made of two parts, as the colour count and organisation belong to the request
    // and not to the row. Nothing here compares the count with the one the row was signed for.
    return UploadCommonPart(Script, std::to_string(colourCount), organisation)
        + UploadEntryPart(row, "player@example.net");
}

// Counts rank cells by their exact markup, so a change of that cell's class in the page makes the
// counts 0 rather than an error. Lists without a rank column, like the latest uploads on the home
// page, are not counted.
int RowsOnPage(const THttpAnswer& page)
{
    return CountOf(page.Body, "<td class=\"num rank\">");
}

// Where the page's link of the relation ("next", "first") leads, "" without one.
std::string LinkedAddress(const std::string& page, const std::string& relation)
{
    // The search needs rel before href with exactly this spacing. The address is returned as it
    // stands in the page up to the closing quote, without decoding any HTML entities.
    const std::string start = "<a rel=\"" + relation + "\" href=\"";
    const std::size_t at = page.find(start);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + start.size();
    return page.substr(from, page.find('"', from) - from);
}

// Opens a connection of its own next to the server's, so the file changes while the server has it
// in use. A failed ASSERT only leaves this function, and the calling test goes on.
void ExecuteSqlite(const std::filesystem::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Waits up to 5 s for a lock the server may hold, instead of failing at once with a busy
    // error.
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Each test gets an object of its own and with it a new database, so row counts start from 0.
// Change Settings before the first call of Server(), Get() or Upload(), because that call starts
// the server with them.
class ServerHttp : public testing::TestWithParam<TBackend> {
protected:
    // Only chooses where the database is. The SQLite file gets a path in the test's own folder,
    // while PostgreSQL is one shared instance in which a new database is made.
    ServerHttp()
    {
        if (GetParam() == TBackend::SQLite) {
            FFile = Folder.Path() / "scores.sqlite";
            Settings.Database.File = FFile.string();
        } else {
            FDatabase = TPostgres::Shared().NewDatabase();
            Settings.Database = TPostgres::Shared().Address(FDatabase);
        }
    }

    // Starts the server at the first call and returns the same one afterwards, also after a test
    // has called Stop() on it, so its log can still be read.
    TTestServer& Server()
    {
        if (!FServer)
            FServer = std::make_unique<TTestServer>(Settings);
        return *FServer;
    }

    // Goes through Server(), so the first request of a test is also what starts the server.
    THttpAnswer Get(const std::string& target, const std::vector<std::string>& headers = {})
    {
        return HttpGet(Server().Port(), target, headers);
    }

    // Sends the row and hands back the answer without checking it. Tests that only prepare rows
    // ignore the answer and notice a refused upload by the row counts that follow.
    THttpAnswer Upload(const THighScoreEntry& row, int colourCount, const std::string& organisation)
    {
        return Get(UploadTarget(row, colourCount, organisation));
    }

    // The database refuses every write: for SQLite a trigger (a root process
    // writes whatever the file's mode), for PostgreSQL the database made
    // read-only, its sessions ended so that the server's next one is read-only.
    void MakeReadOnly()
    {
        // The trigger can only be made once the games table exists, so the server must have been
        // started before. Its message contains "read-only" because the test looks for that word in
        // the server's log under both backends.
        if (GetParam() == TBackend::SQLite)
            ExecuteSqlite(FFile, "CREATE TRIGGER read_only BEFORE INSERT ON games "
                                 "BEGIN SELECT RAISE(ABORT, 'the database is read-only'); END");
        else
            PostgresSessionsEnded("ALTER DATABASE " + FDatabase + " SET default_transaction_read_only = on");
    }

    // Undoes MakeReadOnly. On PostgreSQL the server's sessions are ended here too, so its next
    // uploads may still fail until it has connected again.
    void MakeWritable()
    {
        if (GetParam() == TBackend::SQLite)
            ExecuteSqlite(FFile, "DROP TRIGGER read_only");
        else
            PostgresSessionsEnded("ALTER DATABASE " + FDatabase + " RESET default_transaction_read_only");
    }

    // The order matters: a changed database default holds only for sessions opened later, so the
    // statement runs first and the open sessions are ended after it. The other way round, the
    // server could reconnect in between and keep the old default.
    void PostgresSessionsEnded(const std::string& statement)
    {
        TPostgres::Shared().Execute("postgres", statement);
        // Runs from the "postgres" database, and pg_backend_pid() leaves out the session that
        // executes the statement, which would otherwise be able to end itself.
        TPostgres::Shared().Execute("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '"
                                                    + FDatabase + "' AND pid <> pg_backend_pid()");
    }

    TempFolder Folder;
    // Public to the tests through inheritance so that they can set limits and time-outs. It is
    // handed over when the server is made.
    TServerSettings Settings;

private:
    // Set for SQLite only, as FDatabase is for PostgreSQL. The other one stays empty, so each use
    // first asks GetParam().
    std::filesystem::path FFile;
    std::string FDatabase;
    // Declared last and therefore destroyed first: the server is gone before Folder, which holds
    // its SQLite file, is destroyed.
    std::unique_ptr<TTestServer> FServer;
};

// Follows one row from its encoded target to the finished table row, which proves decoding,
// storing and rendering together.
TEST_P(ServerHttp, StoresTheKnownExampleRowAndShowsItOnThePage)
{
    const THttpAnswer stored = Get(KnownExample);
    EXPECT_EQ(stored.Status, 200);
    EXPECT_EQ(stored.Reason, "OK");
    EXPECT_EQ(stored.Body, "Stored\n");

    const THttpAnswer page = Get(Script + "5");
    EXPECT_EQ(page.Status, 200);
    EXPECT_EQ(page.Header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(RowsOnPage(page), 1);
    // The whole table row is compared, so the order of the columns and the links count too. The
    // date is built from the fields 1999, 5, 31, 14 and 5 with zeros filled in, and the 9 seconds
    // are not shown.
    EXPECT_NE(page.Body.find("<tr><td class=\"num rank\">1</td><td class=\"name\"><a href=\"/players/Bo%20Ek\">Bo Ek</a>"
                             "</td><td class=\"num score\">1234</td><td class=\"num level\">2</td><td class=\"date\">"
                             "1999-05-31 14:05</td><td class=\"org\"><a href=\"/organisations/Chess%20Club\">Chess Club</a>"
                             "</td></tr>"),
              std::string::npos)
        << page.Body;
    EXPECT_EQ(page.Body.find(">none<"), std::string::npos) << "no e-mail address on a page";
    EXPECT_EQ(RowsOnPage(Get(Script + "6")), 0) << "another colour count's table";
}

// A default-built entry, not signed by SignedEntry, is answered 200 with a text of its own. A
// transmit that includes unused rows therefore gets no error for them.
TEST_P(ServerHttp, AnswersTheEmptyRowWithoutStoringIt)
{
    const THttpAnswer answer = Upload(THighScoreEntry{}, 5, "Chess Club");
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, "Empty row, not stored\n");
    EXPECT_EQ(RowsOnPage(Get(Script + "5")), 0);
}

// A client that repeats an upload, for instance because it lost the answer, must get a success and
// not a second row. The body tells the two cases apart, the status does not.
TEST_P(ServerHttp, StoresARepeatedRowOnce)
{
    EXPECT_EQ(Get(KnownExample).Body, "Stored\n");
    const THttpAnswer again = Get(KnownExample);
    EXPECT_EQ(again.Status, 200);
    EXPECT_EQ(again.Body, "Already stored\n");
    EXPECT_EQ(RowsOnPage(Get(Script + "5")), 1);
    // Same name and score as the known row, but with another organisation, date, level and e-mail
    // address, so it counts as a new row.
    EXPECT_EQ(Upload(Row("Bo Ek", 1234, 5), 5, "Other Club").Body, "Stored\n") << "another organisation's row";
    EXPECT_EQ(RowsOnPage(Get(Script + "5")), 2);
}

// One request that must be refused. Name becomes part of the test's name, where googletest takes
// only letters, digits and underscores.
struct TRefusedCase {
    const char* Name;
    std::string Target;
    int Status;
    const char* Reason;
};

// Rebuilds the known example with one field replaced, for instance field 0 by "11" to give
// "11?Chess%20Club?...". The value goes in as it is, so callers encode it themselves, which also
// lets them pass a broken escape. The index must be one of 0 to 12, as it is not checked.
std::string WithField(std::size_t index, const std::string& value)
{
    std::vector<std::string> fields;
    // The pieces are copied into strings of their own so that one can be replaced and the target
    // joined again.
    for (const std::string_view field : SplitFields(std::string_view(KnownExample).substr(Script.size())))
        fields.emplace_back(field);
    fields[index] = value;
    std::string target = Script;
    // The separator goes before every field but the first, since Script already ends in a question
    // mark.
    for (std::size_t i = 0; i < fields.size(); ++i)
        target += (i ? "?" : "") + fields[i];
    return target;
}

// A fixture of its own, because its parameter is a pair of backend and case where ServerHttp takes
// a backend alone.
class RefusedRequests : public testing::TestWithParam<std::tuple<TBackend, TRefusedCase>> {};

// Each case runs against a new server and a new database, so the final count of 0 cannot be
// disturbed by another case.
TEST_P(RefusedRequests, AreAnsweredWithTheirStatusAndReasonAndNotStored)
{
    TempFolder folder;
    TServerSettings settings;
    if (std::get<0>(GetParam()) == TBackend::SQLite)
        settings.Database.File = (folder.Path() / "scores.sqlite").string();
    else
        settings.Database = TPostgres::Shared().Address(TPostgres::Shared().NewDatabase());
    TTestServer server(settings);
    const TRefusedCase& refused = std::get<1>(GetParam());
    const THttpAnswer answer = HttpGet(server.Port(), refused.Target);
    EXPECT_EQ(answer.Status, refused.Status);
    EXPECT_EQ(answer.Reason, refused.Reason);
    EXPECT_EQ(RowsOnPage(HttpGet(server.Port(), Script + "5")), 0);
}

// Must stay below Script and KnownExample: objects in one source file are initialised in the order
// of their definition, and these targets are built from both. One or two fields ask for a page and
// thirteen make an upload, so 3 and 14 are refused. Eleven colours give 400 in an upload but 404
// for a page, which then does not exist. The bad check value differs from the right one by 1.
const TRefusedCase RefusedCases[] = {
    {"BadCheckValue", WithField(12, EncodeUpload("-112916518")), 400, "Bad check value"},
    {"BadDate", WithField(3, EncodeUpload("2")) /* 31 February */, 400, "Bad date"},
    {"FourteenFields", KnownExample + "?x", 400, "Wrong number of fields"},
    {"ThreeFields", Script + "5?Chess%20Club?x", 400, "Wrong number of fields"},
    {"BrokenEscape", WithField(10, "%G1"), 400, "Malformed entry"},
    {"RawDigits", WithField(8, "1234"), 400, "Malformed entry"},
    {"NameOf90Bytes", WithField(10, std::string(90, 'x')), 400, "Name too long"},
    {"ElevenColours", WithField(0, "11"), 400, "Unknown colour count"},
    {"PageOfElevenColours", Script + "11", 404, "Unknown colour count"},
    {"NotTheScriptsPath", "/cgi-bin/HighScore?5", 404, "No such page"},
    {"ScriptWithoutFields", std::string(ScriptPath), 400, "Wrong number of fields"},
};

// Combines both backends with the eleven cases into 22 tests.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRequests,
                         testing::Combine(testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                                          testing::ValuesIn(RefusedCases)),
                         [](const auto& info) {
                             // Gives names such as SQLite_BadDate. The backend has to be in the
                             // name, because each case occurs twice and googletest demands unique
                             // names.
                             return std::string(std::get<0>(info.param) == TBackend::SQLite ? "SQLite_"
                                                                                            : "PostgreSQL_")
                                 + std::get<1>(info.param).Name;
                         });

// Each method gets a new connection, so the outcome does not depend on whether the server keeps
// one open after a 405. The POST carries a body, the made-up method BREW does not.
TEST_P(ServerHttp, AnswersOtherMethodsWith405)
{
    THttpConnection connection(Server().Port());
    connection.Send("POST " + Script + "5 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    const THttpAnswer post = connection.Read();
    EXPECT_EQ(post.Status, 405);
    EXPECT_EQ(post.Reason, "Method not allowed");
    EXPECT_EQ(post.Header("allow"), "GET, HEAD");
    THttpConnection another(Server().Port());
    another.Send("BREW " + Script + "5 HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(another.Read().Status, 405);
    THttpConnection head(Server().Port());
    head.Send("HEAD " + KnownExample + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // HEAD is allowed for pages but not for an upload, because HEAD must not change anything and
    // an upload stores a row. The row count below confirms that nothing was stored.
    EXPECT_EQ(head.Read(true).Status, 405) << "an upload is a GET";
    EXPECT_EQ(RowsOnPage(Get(Script + "5")), 0);
}

// The 5000 letters alone exceed the limit. The server must answer, close the connection and still
// serve others.
TEST_P(ServerHttp, AnswersARequestLineOver4KBWith414)
{
    THttpConnection connection(Server().Port());
    connection.Send("GET " + Script + "5?" + std::string(5000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const THttpAnswer answer = connection.Read();
    EXPECT_EQ(answer.Status, 414);
    EXPECT_EQ(answer.Reason, "Request line too long");
    EXPECT_TRUE(connection.ClosedByServer());
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_FALSE(log.empty());
    // The log shows "..." in place of the fields, so an oversized request does not make an
    // oversized log line.
    EXPECT_NE(log.back().find(" GET /cgi-brenmoor/HighScore?... 414 "), std::string::npos) << log.back();
    EXPECT_EQ(Get(Script + "5").Status, 200) << "the server goes on";
}

// Seven bytes at a time cut through percent escapes, header names and possibly the closing blank
// line, so the server has to collect the request across many reads.
TEST_P(ServerHttp, AnswersARequestThatArrivesInPieces)
{
    THttpConnection connection(Server().Port());
    const std::string request = "GET " + KnownExample + " HTTP/1.1\r\nHost: x\r\nPragma: no-cache\r\n\r\n";
    for (std::size_t at = 0; at < request.size(); at += 7) {
        connection.Send(request.substr(at, 7));
        // The short pause makes it likely that the pieces arrive separately and are not joined
        // into one read.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    const THttpAnswer answer = connection.Read();
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, "Stored\n");
    EXPECT_EQ(connection.Get(Script + "5").Status, 200) << "and the next one on the connection";
}

// HTTP/1.0 closes after each answer by default, the opposite of HTTP/1.1. A client that asks to
// keep the connection must be told so in the answer, and the second request proves that it really
// stays open.
TEST_P(ServerHttp, ClosesAnHttp10ConnectionAfterItsAnswerUnlessAskedToKeepIt)
{
    THttpConnection plain(Server().Port());
    plain.Send("GET " + Script + "5 HTTP/1.0\r\n\r\n");
    EXPECT_EQ(plain.Read().Status, 200);
    EXPECT_TRUE(plain.ClosedByServer());
    THttpConnection kept(Server().Port());
    kept.Send("GET " + Script + "5 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    const THttpAnswer answer = kept.Read();
    EXPECT_EQ(answer.Header("connection"), "keep-alive");
    kept.Send("GET " + Script + "5 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_EQ(kept.Read().Status, 200);
}

TEST_P(ServerHttp, ClosesAConnectionIdleForTheTimeOut)
{
    // Both times are set before Server() is first called, since the running server has been given
    // its settings by then.
    Settings.IdleTimeout = std::chrono::milliseconds(300);
    Settings.RequestDeadline = std::chrono::milliseconds(300);
    THttpConnection idle(Server().Port());
    EXPECT_EQ(idle.Get(Script + "5").Status, 200);
    THttpConnection stalled(Server().Port());
    // Stops in the middle of a header name, so this connection waits with a request begun, while
    // the idle one waits between requests. The first is due an answer of 408, the second is simply
    // closed.
    stalled.Send("GET " + Script + "5 HTTP/1.1\r\nHo");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(idle.ClosedByServer());
    EXPECT_EQ(stalled.Read().Status, 408) << "a request that stops coming is past its deadline";
    EXPECT_TRUE(stalled.ClosedByServer());
    // Ten times the 300 ms, which leaves room for a slow machine but still fails if the
    // connections linger.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(Get(Script + "5").Status, 200);
}

// Three rows of two organisations in one table show that the second field filters the page, and
// that without it all rows appear.
TEST_P(ServerHttp, ShowsAnOrganisationsPage)
{
    Upload(Row("Ann", 300, 7), 7, "Chess Club");
    // The byte e9 is é in Windows-1252, the encoding of the uploads. The page is UTF-8, so its
    // link has the two bytes C3 A9, whereas the script's own address below keeps %E9.
    Upload(Row("Bea", 200, 7), 7, "Caf\xe9 Noir");
    Upload(Row("Cid", 100, 7), 7, "Chess Club");
    const THttpAnswer all = Get(Script + "7");
    EXPECT_EQ(RowsOnPage(all), 3);
    EXPECT_NE(all.Body.find("<a href=\"/organisations/Caf%C3%A9%20Noir\">Café Noir</a>"), std::string::npos);

    const THttpAnswer club = Get(Script + "7?Chess%20Club");
    EXPECT_EQ(club.Status, 200);
    EXPECT_EQ(RowsOnPage(club), 2);
    EXPECT_NE(club.Body.find("Ann"), std::string::npos);
    EXPECT_NE(club.Body.find("Cid"), std::string::npos);
    EXPECT_EQ(club.Body.find("Bea"), std::string::npos);
    EXPECT_NE(club.Body.find("<title>Blokkari high scores: 7 colours, Chess Club</title>"), std::string::npos);

    const THttpAnswer cafe = Get(Script + "7?Caf%E9%20Noir");
    EXPECT_EQ(RowsOnPage(cafe), 1);
    EXPECT_NE(cafe.Body.find("Bea"), std::string::npos);
    // An unknown organisation gives an empty table and no error, but an escape that cannot be
    // decoded gives 400.
    EXPECT_EQ(RowsOnPage(Get(Script + "7?Nobody")), 0);
    EXPECT_EQ(Get(Script + "7?%G1").Status, 400);
}

// Looks for the tags anywhere in the page, so the page's own markup may not use a plain script or
// b tag either without failing this test.
TEST_P(ServerHttp, ShowsANameWithAScriptAsText)
{
    Upload(Row("<script>alert(1)</script>", 900, 3), 3, "<b>Club</b>");
    const THttpAnswer page = Get(Script + "3");
    EXPECT_EQ(page.Body.find("<script>"), std::string::npos);
    EXPECT_EQ(page.Body.find("<b>"), std::string::npos);
    EXPECT_NE(page.Body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.Body.find("&lt;b&gt;Club&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.Header("content-security-policy"),
              "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'")
        << "the page's own stylesheet and pictures, nothing inline";
}

// Both rows have the score 300 and differ in their day, so the order in the JSON also shows that
// the earlier date wins a tie. The e-mail domain is sought in the raw text, which covers fields
// this test does not know of.
TEST_P(ServerHttp, AnswersJsonWithoutEmailAddresses)
{
    Upload(Row("Ann", 300, 8, 1, "ann@example.org"), 8, "Chess Club");
    Upload(Row("Bea", 300, 8, 2, "bea@example.org"), 8, "Go Club");
    const THttpAnswer answer = Get(Script + "8", {"Accept: application/json"});
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Header("content-type"), "application/json");
    EXPECT_EQ(answer.Body.find("example.org"), std::string::npos);
    const nlohmann::json page = nlohmann::json::parse(answer.Body);
    EXPECT_EQ(page["colourCount"], 8);
    // Null means the table of all organisations; with an organisation in the address its name
    // stands here.
    EXPECT_TRUE(page["organisation"].is_null());
    const nlohmann::json& rows = page["rows"];
    ASSERT_EQ(rows.size(), 2u);
    const nlohmann::json& first = rows[0];
    EXPECT_EQ(first["rank"], 1);
    EXPECT_EQ(first["name"], "Ann") << "the earlier date first";
    EXPECT_EQ(first["score"], 300);
    EXPECT_EQ(first["level"], 4);
    EXPECT_EQ(first["date"], "2023-06-01T09:30:15");
    EXPECT_EQ(first["organisation"], "Chess Club");
    EXPECT_FALSE(first.contains("email"));

    const nlohmann::json club = nlohmann::json::parse(Get(Script + "8?Go%20Club", {"Accept: application/json"}).Body);
    EXPECT_EQ(club["organisation"], "Go Club");
    EXPECT_EQ(club["rows"].size(), 1u);
}

// Two rows share each score, and the odd one of a pair has the earlier day. So Player i has rank
// 120 - i: Player 119 is 1st, Player 20 is 100th, Player 19 is 101st on the next page and Player 0
// is 120th.
TEST_P(ServerHttp, ShowsTheBest100ByScoreThenTheEarlierDate)
{
    {
        std::vector<TScoreRow> rows;
        for (int i = 0; i < 120; ++i) {
            TScoreRow row;
            row.ColourCount = 9;
            row.Organisation = "Club";
            row.Name = "Player " + std::to_string(i);
            row.Email = "p" + std::to_string(i) + "@example.org";
            // Integer division makes the pairs: 118 and 119 both get 1059, 0 and 1 both get 1000.
            row.Score = 1000 + i / 2;
            row.Level = 1;
            row.Year = 2020;
            row.Month = 1;
            row.Day = i % 2 == 0 ? 2 : 1;
            row.Hour = 12;
            rows.push_back(row);
        }
        // Writes straight to the database before the server is started by the first Get, which
        // saves 120 signed uploads. The object that OpenDatabase returns lives only for this
        // statement.
        const std::vector<TAdded> added = OpenDatabase(Settings.Database)->AddAll(rows);
        EXPECT_EQ(std::count(added.begin(), added.end(), TAdded::Stored), 120);
    }
    const THttpAnswer page = Get(Script + "9");
    EXPECT_EQ(RowsOnPage(page), 100);
    // 119 (1 January) and 118 (2 January) share the best score: the earlier first.
    const std::size_t first = page.Body.find("Player 119");
    const std::size_t second = page.Body.find("Player 118");
    const std::size_t third = page.Body.find("Player 117");
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(page.Body.find("<td class=\"num rank\">100</td><td class=\"name\"><a href=\"/players/Player%2020\">"),
              std::string::npos);
    // The "<" ends the name, so that only the shown text of exactly this player matches.
    EXPECT_EQ(page.Body.find("Player 19<"), std::string::npos) << "rank 101 is not shown";
    EXPECT_EQ(page.Body.find("rel=\"first\""), std::string::npos);

    // Follows the address found in the page instead of building it, so the test does not fix how
    // the position of the next page is written. If the link were missing, the address would be
    // empty and the checks below would fail.
    const THttpAnswer next = Get(LinkedAddress(page.Body, "next"));
    EXPECT_EQ(next.Status, 200);
    EXPECT_EQ(RowsOnPage(next), 20);
    EXPECT_NE(next.Body.find("<td class=\"num rank\">101</td><td class=\"name\"><a href=\"/players/Player%2019\">"),
              std::string::npos)
        << next.Body;
    EXPECT_NE(next.Body.find("<td class=\"num rank\">120</td><td class=\"name\"><a href=\"/players/Player%200\">"),
              std::string::npos);
    EXPECT_EQ(next.Body.find("rel=\"next\""), std::string::npos) << "the last page";
    EXPECT_EQ(LinkedAddress(next.Body, "first"), "/tables/9");
    EXPECT_EQ(RowsOnPage(Get("/tables/9")), 100) << "the first page at the site's address";
}

TEST_P(ServerHttp, KeepsTheConnectionForATransmitOfTwentyRows)
{
    THttpConnection connection(Server().Port());
    for (int i = 0; i < 20; ++i) {
        const THttpAnswer answer = connection.Get(UploadTarget(i < 5 ? Row("Row " + std::string(1, char('A' + i)), 100 + i, 4)
                                                                     : THighScoreEntry{},
                                                               4, "Club"));
        EXPECT_EQ(answer.Status, 200) << i;
        EXPECT_EQ(answer.Header("connection"), "") << "kept open";
    }
    EXPECT_EQ(RowsOnPage(connection.Get(Script + "4")), 5);
    EXPECT_EQ(connection.Get(Script + "4", {"Connection: close"}).Status, 200);
    EXPECT_TRUE(connection.ClosedByServer());
}

// The length is that of the body a GET would bring, although none is sent. If one were sent after
// all, its bytes would be taken for the start of the next answer, which the GET on the same
// connection would show.
TEST_P(ServerHttp, AnswersHeadWithoutABody)
{
    THttpConnection connection(Server().Port());
    connection.Send("HEAD " + Script + "5 HTTP/1.1\r\nHost: x\r\n\r\n");
    const THttpAnswer head = connection.Read(true);
    EXPECT_EQ(head.Status, 200);
    EXPECT_GT(std::stoi(head.Header("content-length")), 100);
    EXPECT_EQ(connection.Get(Script + "5").Status, 200) << "the connection goes on after it";
}

// Five uploads a minute is one every 12 s, the value expected in Retry-After. The scores differ,
// so all of the first five are new rows, and the sixth may leave no trace in the table.
TEST_P(ServerHttp, Answers429AfterTheLimitOfUploadsAMinute)
{
    Settings.UploadsPerMinute = 5;
    THttpConnection connection(Server().Port());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(connection.Get(UploadTarget(Row("Ann", 10 + i, 3), 3, "Club")).Status, 200) << i;
    const THttpAnswer refused = connection.Get(UploadTarget(Row("Ann", 99, 3), 3, "Club"));
    EXPECT_EQ(refused.Status, 429);
    EXPECT_EQ(refused.Reason, "Too many uploads");
    EXPECT_EQ(refused.Header("retry-after"), "12");
    EXPECT_EQ(RowsOnPage(connection.Get(Script + "3")), 5) << "pages are not limited; the refused row is not stored";
}

TEST_P(ServerHttp, AnswersADatabaseErrorWith503AndGoesOn)
{
    // Starts the server and stores a row first: the trigger needs the games table, and the page
    // needs something to show.
    EXPECT_EQ(Get(KnownExample).Status, 200);
    MakeReadOnly();
    // Until the database's own refusal is in the log (PostgreSQL: after the
    // server opened its cut connection anew), every upload is answered 503.
    auto refusedAsReadOnly = [this] {
        const std::vector<std::string> log = Server().LogLines();
        return std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("database error: ", 0) == 0
                && line.find("read-only") != std::string::npos;
        });
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // On PostgreSQL the first refusals may come from the ended session and not from the read-only
    // setting, so the upload is repeated for up to 5 s until the log shows the expected cause. Any
    // status but 503 ends the test at once.
    do {
        const THttpAnswer refused = Upload(Row("Ann", 700, 5), 5, "Club");
        ASSERT_EQ(refused.Status, 503);
        EXPECT_EQ(refused.Reason, "Database unavailable");
        if (!refusedAsReadOnly())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (!refusedAsReadOnly() && std::chrono::steady_clock::now() < until);
    EXPECT_TRUE(refusedAsReadOnly());
    EXPECT_EQ(Get(Script + "5").Status, 200) << "pages are still shown";

    MakeWritable();
    THttpAnswer again;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The server may need some tries to connect again, so only 503 is retried. The row is the one
    // refused before, so "Stored" rather than "Already stored" proves that none of the refused
    // tries left it in the database.
    do {
        again = Upload(Row("Ann", 700, 5), 5, "Club");
        if (again.Status == 503)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (again.Status == 503 && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(again.Status, 200);
    EXPECT_EQ(again.Body, "Stored\n");
    EXPECT_EQ(RowsOnPage(Get(Script + "5")), 2);
}

// The three requests give three lines in their order: an upload, a page and an unknown address.
TEST_P(ServerHttp, LogsOneLinePerRequestWithoutTheEmailAddress)
{
    Upload(Row("Ann", 300, 6, 1, "secret.address@example.org"), 6, "Club");
    Get(Script + "6");
    Get("/nowhere");
    // Stopped before the log is read, so that the lines of all three requests are complete.
    Server().Stop();
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_EQ(log.size(), 3u);
    // time, client, method, path, status, milliseconds
    const std::string upload = log[0];
    // The time has the form 2023-06-01T09:30:15.123Z: the first dash is at position 4 and the Z at
    // 23, after three digits of milliseconds.
    EXPECT_EQ(upload.substr(4, 1), "-");
    EXPECT_EQ(upload.substr(23, 1), "Z");
    EXPECT_NE(upload.find(" 127.0.0.1 GET /cgi-brenmoor/HighScore?6?Club?"), std::string::npos) << upload;
    // A dash stands in the e-mail field, so the number of fields in the logged target stays the
    // same.
    EXPECT_NE(upload.find("?-?"), std::string::npos) << upload;
    EXPECT_EQ(upload.find("secret"), std::string::npos) << upload;
    // The address could also leak in its percent-encoded form, which the plain search above would
    // not find.
    EXPECT_EQ(upload.find(EncodeUpload("secret")), std::string::npos) << upload;
    EXPECT_NE(upload.find(" 200 "), std::string::npos);
    EXPECT_EQ(upload.substr(upload.size() - 2), "ms");
    EXPECT_NE(log[1].find(" GET /cgi-brenmoor/HighScore?6 200 "), std::string::npos) << log[1];
    EXPECT_NE(log[2].find(" GET /nowhere 404 "), std::string::npos) << log[2];
}

TEST_P(ServerHttp, ShowsWindows1252TextsAsUnicode)
{
    // The bytes 80 and 99 are € and ™ in Windows-1252 but control characters in Latin-1, so they
    // tell the two encodings apart. In C++ a hex escape runs on as long as hex digits follow; here
    // r, the next backslash and s end them.
    Upload(Row("J\xfcrgen \x80\x99", 40, 10), 10, "\xc5sa Skola");
    const THttpAnswer page = Get(Script + "10");
    EXPECT_NE(page.Body.find("Jürgen €™"), std::string::npos) << page.Body;
    EXPECT_NE(page.Body.find("<a href=\"/organisations/%C3%85sa%20Skola\">Åsa Skola</a>"), std::string::npos);
    EXPECT_NE(page.Body.find("<a href=\"/players/J%C3%BCrgen%20%E2%82%AC%E2%84%A2\">Jürgen €™</a>"), std::string::npos);
    // The same organisation is reached by two addresses in different encodings: the script's in
    // Windows-1252 with C5, the site's in UTF-8 with C3 85.
    EXPECT_EQ(RowsOnPage(Get(Script + "10?%C5sa%20Skola")), 1) << "the game's address in its code page";
    EXPECT_EQ(RowsOnPage(Get("/organisations/%C3%85sa%20Skola")), 1) << "the site's in UTF-8";
    EXPECT_EQ(RowsOnPage(Get("/players/J%C3%BCrgen%20%E2%82%AC%E2%84%A2")), 1);
}

// Ann 0 to Ann 11 score 100 to 111 at five colours, so Ann 11 to Ann 2 are the top ten and Ann 1
// just misses it.
TEST_P(ServerHttp, ShowsTheBestOfEveryTableAndTheLatestUploadsOnTheHomePage)
{
    for (int i = 0; i < 12; ++i)
        Upload(Row("Ann " + std::to_string(i), 100 + i, 5, 1 + i), 5, "Club");
    Upload(Row("Bea", 50, 3), 3, "Club");
    const THttpAnswer home = Get("/");
    EXPECT_EQ(home.Status, 200);
    EXPECT_EQ(home.Header("content-type"), "text/html; charset=utf-8");
    // A heading is expected for each of the eight colour counts from 3 to 10, including those
    // without any rows.
    for (int count = 3; count <= 10; ++count)
        EXPECT_NE(home.Body.find("<h2><a href=\"/tables/" + std::to_string(count) + "\">"), std::string::npos) << count;
    const std::size_t latest = home.Body.find("<h2>Latest uploads</h2>");
    ASSERT_NE(latest, std::string::npos);
    const std::string tables = home.Body.substr(0, latest);
    // The page is cut at the heading of the latest uploads, and the upper part is wrapped in an
    // answer because RowsOnPage takes one.
    EXPECT_EQ(RowsOnPage({200, "", {}, tables}), 10 + 1) << "the top ten of five colours and Bea's";
    EXPECT_NE(tables.find("Ann 11"), std::string::npos);
    // Without the "<" the search would also hit Ann 10 and Ann 11, which are in the table.
    EXPECT_EQ(tables.find("Ann 1<"), std::string::npos) << "the eleventh best is not in the top ten";
    const std::string uploads = home.Body.substr(latest);
    EXPECT_EQ(CountOf(uploads, "<td class=\"num colours\">"), 13);
    // Bea was uploaded last but has the lower score and the same date as Ann 11, so the list has
    // to follow the uploading and not the score.
    EXPECT_LT(uploads.find(">Bea<"), uploads.find(">Ann 11<")) << "the latest first";
    EXPECT_EQ(home.Body.find("ann@example.org"), std::string::npos);
}

// These pages mix the tables and rank by score across colour counts: Ann's 900 at nine colours is
// 1st and her 300 at three colours 3rd. Anna is there to show that a name is not matched by its
// beginning.
TEST_P(ServerHttp, ShowsAPlayersAndAnOrganisationsGamesOfEveryTable)
{
    Upload(Row("Ann", 300, 3), 3, "Chess Club");
    Upload(Row("Ann", 700, 7), 7, "Go Club");
    Upload(Row("Ann", 900, 9), 9, "Chess Club");
    Upload(Row("Anna", 800, 7), 7, "Chess Club");
    const THttpAnswer ann = Get("/players/Ann");
    EXPECT_EQ(ann.Status, 200);
    EXPECT_EQ(RowsOnPage(ann), 3) << "by the exact name";
    EXPECT_NE(ann.Body.find("<td class=\"num rank\">1</td><td class=\"num colours\">9</td>"), std::string::npos);
    EXPECT_NE(ann.Body.find("<td class=\"num rank\">3</td><td class=\"num colours\">3</td>"), std::string::npos);
    EXPECT_NE(ann.Body.find("<title>Blokkari high scores: player Ann</title>"), std::string::npos);
    EXPECT_EQ(ann.Body.find("Anna"), std::string::npos);
    EXPECT_EQ(RowsOnPage(Get("/players/Ann?colours=7")), 1);
    EXPECT_EQ(RowsOnPage(Get("/players/Nobody")), 0);

    const THttpAnswer club = Get("/organisations/Chess%20Club");
    EXPECT_EQ(RowsOnPage(club), 3);
    EXPECT_LT(club.Body.find("<td class=\"num colours\">9</td>"), club.Body.find("<td class=\"num colours\">7</td>"));
    EXPECT_NE(club.Body.find("<a href=\"/players/Anna\">Anna</a>"), std::string::npos);
    // The colours parameter narrows the page to one table. Of the club's three games only Anna's
    // is at seven colours, and the script's address finds the same one.
    EXPECT_EQ(RowsOnPage(Get("/organisations/Chess%20Club?colours=7")), 1);
    EXPECT_EQ(RowsOnPage(Get(Script + "7?Chess%20Club")), 1) << "the game's address of the same games";
    EXPECT_EQ(Get("/players/%G1").Status, 400);
    EXPECT_EQ(Get("/tables/11").Status, 404);
}

// One row makes every list one long, so the same checks fit all five addresses.
TEST_P(ServerHttp, AnswersEveryPageAsJsonToThoseWhoAskForIt)
{
    Upload(Row("Ann", 300, 6, 1, "ann@example.org"), 6, "Chess Club");
    for (const std::string& target : {std::string("/"), Script + "6", std::string("/tables/6"),
                                     std::string("/organisations/Chess%20Club"), std::string("/players/Ann")}) {
        const THttpAnswer answer = Get(target, {"Accept: application/json"});
        EXPECT_EQ(answer.Status, 200) << target;
        EXPECT_EQ(answer.Header("content-type"), "application/json") << target;
        // The same address answers HTML or JSON depending on Accept, and Vary tells caches to keep
        // the two apart.
        EXPECT_EQ(answer.Header("vary"), "Accept") << target;
        EXPECT_EQ(answer.Body.find("example.org"), std::string::npos) << target;
        const nlohmann::json page = nlohmann::json::parse(answer.Body);
        // The home page has several tables, so its list of rows is called "latest" and not "rows".
        const nlohmann::json& rows = target == "/" ? page["latest"] : page["rows"];
        ASSERT_EQ(rows.size(), 1u) << target;
        EXPECT_EQ(rows[0]["name"], "Ann") << target;
        EXPECT_EQ(rows[0]["colourCount"], 6) << target;
    }
    const nlohmann::json player = nlohmann::json::parse(Get("/players/Ann", {"Accept: application/json"}).Body);
    EXPECT_EQ(player["player"], "Ann");
    EXPECT_TRUE(player["next"].is_null());
    const nlohmann::json home = nlohmann::json::parse(Get("/", {"Accept: application/json"}).Body);
    // The tables begin at three colours, so index 3 is the one of 6 colours.
    EXPECT_EQ(home["tables"][3]["colourCount"], 6);
    EXPECT_EQ(home["tables"][3]["rows"][0]["score"], 300);
}

// A monitor asks often, so a successful check leaves no line. The page requested afterwards proves
// that logging itself works.
TEST_P(ServerHttp, AnswersAMonitorsHealthCheckWithoutALogLine)
{
    const THttpAnswer healthy = Get("/healthz");
    EXPECT_EQ(healthy.Status, 200);
    EXPECT_EQ(healthy.Body, "ok\n");
    Get(Script + "5");
    Server().Stop();
    const std::vector<std::string> log = Server().LogLines();
    ASSERT_EQ(log.size(), 1u) << "the page's line alone";
    EXPECT_NE(log[0].find(" GET /cgi-brenmoor/HighScore?5 200 "), std::string::npos);
}

// The three files may be kept for 31536000 s, which is 365 days, and "immutable" means a browser
// need not ask again. Their addresses therefore carry a ?v= part, taken from the page here. The
// favicon.ico address has none and is kept for one day only.
TEST_P(ServerHttp, ServesTheSitesStylesheetAndPicturesToBeKept)
{
    const THttpAnswer home = Get("/");
    for (const char* name : {"site.css", "logo.png", "favicon.png"}) {
        const std::size_t at = home.Body.find(std::string("/site/") + name + "?v=");
        ASSERT_NE(at, std::string::npos) << name;
        const THttpAnswer file = Get(home.Body.substr(at, home.Body.find('"', at) - at));
        EXPECT_EQ(file.Status, 200) << name;
        EXPECT_EQ(file.Header("cache-control"), "public, max-age=31536000, immutable") << name;
        EXPECT_EQ(file.Header("content-type"), std::string(name).ends_with(".css") ? "text/css; charset=utf-8" : "image/png");
        EXPECT_FALSE(file.Body.empty());
    }
    const THttpAnswer icon = Get("/favicon.ico");
    EXPECT_EQ(icon.Status, 200);
    EXPECT_EQ(icon.Header("cache-control"), "public, max-age=86400");
    EXPECT_EQ(Get("/site/nothing.png").Status, 404);
}

// On POSIX systems a deleted file stays writable for a process that has it open, so commits could
// go on succeeding into a file nobody can open again. The server has to notice this and refuse.
TEST(ServerOnSqlite, RefusesUploadsOnceItsFileIsDeletedUntilARestart)
{
    TempFolder folder;
    TServerSettings settings;
    settings.Database.File = (folder.Path() / "scores.sqlite").string();
    {
        TTestServer server(settings);
        EXPECT_EQ(HttpGet(server.Port(), KnownExample).Status, 200);
        std::filesystem::remove(settings.Database.File);
        // Tried twice, with different rows, to show that the refusal lasts and is not over after
        // the first error.
        for (int i = 0; i < 2; ++i) {
            const THttpAnswer refused = HttpGet(server.Port(), UploadTarget(Row("Ann", 10 + i, 5), 5, "Club"));
            EXPECT_EQ(refused.Status, 503) << "a row committed to a deleted file is not stored";
            EXPECT_EQ(refused.Reason, "Database unavailable");
        }
        const std::vector<std::string> log = server.LogLines();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("database error: ", 0) == 0 && line.find("deleted") != std::string::npos;
        }));
    }
    // The first server ended with the block above, and this one makes a new file at the same path.
    // The row refused before is now stored and is the only one, as the known example went with the
    // deleted file.
    TTestServer restarted(settings);
    EXPECT_EQ(HttpGet(restarted.Port(), UploadTarget(Row("Ann", 10, 5), 5, "Club")).Body, "Stored\n");
    EXPECT_EQ(RowsOnPage(HttpGet(restarted.Port(), Script + "5")), 1);
}

TEST(ServerOnSqlite, AnswersTheHealthCheck503AndLogsItOnceItsFileIsDeleted)
{
    TempFolder folder;
    TServerSettings settings;
    settings.Database.File = (folder.Path() / "scores.sqlite").string();
    TTestServer server(settings);
    EXPECT_EQ(HttpGet(server.Port(), "/healthz").Status, 200);
    std::filesystem::remove(settings.Database.File);
    const THttpAnswer failed = HttpGet(server.Port(), "/healthz");
    EXPECT_EQ(failed.Status, 503);
    EXPECT_EQ(failed.Reason, "Database unavailable");
    const std::vector<std::string> log = server.LogLines();
    // Two health checks were made, but only the failed one is logged, so exactly one line is
    // expected.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find(" GET /healthz ") != std::string::npos; }),
              1);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find(" GET /healthz 503 \"Database unavailable\" ") != std::string::npos;
    }));
}

// Runs each ServerHttp test once per backend, with the backend's name at the end of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, ServerHttp, testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

}
