#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/DatabaseAddress.h"
#include "server/PageJson.h"
#include "server/Pages.h"
#include "server/Protocol.h"
#include "server/RateLimit.h"
#include "server/Routes.h"
#include "server/AccessLog.h"
#include "server/ClientAddress.h"
#include "server/ServerOptions.h"
#include "server/SiteAddress.h"
#include "server/Windows1252.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The fields of the query the game sends for the row, through its own encoding.
std::vector<std::string> GameFields(const THighScoreEntry& row, int colourCount, const std::string& organisation)
{
    const std::string query = UploadCommonPart("", std::to_string(colourCount), organisation)
        + UploadEntryPart(row, "player@example.net");
    std::vector<std::string> fields;
    for (const std::string_view field : SplitFields(query))
        fields.emplace_back(field);
    return fields;
}

TUploadReading Read(const std::vector<std::string>& fields)
{
    std::vector<std::string_view> views(fields.begin(), fields.end());
    return ReadUpload(views);
}

THighScoreEntry Row(const char* name, int score, int colourCount)
{
    return SignedEntry(name, "bo@example.org", score, 3, {2021, 2, 28, 23, 59, 58}, colourCount);
}

std::string Reason(const TUploadReading& reading)
{
    const auto* refusal = std::get_if<TRefusal>(&reading);
    return refusal ? refusal->Reason : "accepted";
}

TEST(DecodeField, InvertsTheGamesEncodingOfEveryByte)
{
    std::string every;
    for (int byte = 1; byte < 256; ++byte)
        every.push_back(static_cast<char>(byte));
    // "?" separates fields: within one, the game's encoding leaves no "?".
    std::erase(every, '?');
    EXPECT_EQ(DecodeField(EncodeUpload(every)), every);
    EXPECT_EQ(DecodeField(""), "");
    EXPECT_EQ(DecodeField("%e9"), "\xe9") << "lower-case hexadecimal digits read the same";
}

TEST(DecodeField, RefusesWhatTheGameNeverSends)
{
    for (const char* field : {"%G1", "%4", "%", "a%2", "5", "Bo Ek", "a-b", "%00", "caf\xe9", "a+b", "a.b"})
        EXPECT_EQ(DecodeField(field), std::nullopt) << field;
}

TEST(SplitFields, SplitsAtEveryQuestionMark)
{
    EXPECT_EQ(SplitFields("5?Club??x"), (std::vector<std::string_view>{"5", "Club", "", "x"}));
    EXPECT_EQ(SplitFields("5"), (std::vector<std::string_view>{"5"}));
    EXPECT_TRUE(SplitFields("").empty());
}

TEST(PlainDecimal, TakesOnlyWhatPercentDWrites)
{
    EXPECT_EQ(PlainDecimal("0"), 0);
    EXPECT_EQ(PlainDecimal("1234"), 1234);
    EXPECT_EQ(PlainDecimal("-112916517"), -112916517);
    EXPECT_EQ(PlainDecimal("2147483647"), 2147483647);
    EXPECT_EQ(PlainDecimal("-2147483648"), -2147483647 - 1);
    for (const char* text : {"", "-", "05", "-0", "+5", " 5", "5 ", "1e3", "2147483648", "0x10", "12345678901"})
        EXPECT_EQ(PlainDecimal(text), std::nullopt) << text;
}

TEST(ColourCountField, TakesTheSelectorsTextAndItsEncodedForm)
{
    EXPECT_EQ(ColourCountField("5"), 5);
    EXPECT_EQ(ColourCountField("10"), 10);
    EXPECT_EQ(ColourCountField("%31%30"), 10);
    EXPECT_EQ(ColourCountField("five"), std::nullopt);
    EXPECT_EQ(ColourCountField(""), std::nullopt);
}

TEST(ReadUpload, TakesTheKnownExampleRowAsTheGameSendsIt)
{
    const std::vector<std::string> fields = {"5", "Chess%20Club", "%31%39%39%39", "%35", "%33%31", "%31%34", "%35",
                                             "%39", "%31%32%33%34", "%32", "Bo%20Ek", "none",
                                             "%2D%31%31%32%39%31%36%35%31%37"};
    const TUploadReading reading = Read(fields);
    ASSERT_TRUE(std::holds_alternative<TScoreRow>(reading)) << Reason(reading);
    const TScoreRow& row = std::get<TScoreRow>(reading);
    EXPECT_EQ(row.ColourCount, 5);
    EXPECT_EQ(row.Organisation, "Chess Club");
    EXPECT_EQ(row.Name, "Bo Ek");
    EXPECT_EQ(row.Email, "none");
    EXPECT_EQ(row.Score, 1234);
    EXPECT_EQ(row.Level, 2);
    EXPECT_EQ(row.PlayedAt(), "1999-05-31 14:05:09");
    EXPECT_EQ(row.CheckValue, -112916517);
}

TEST(ReadUpload, TakesWhatTheGamesOwnEncodingSends)
{
    for (const int colours : {3, 7, 10}) {
        const TUploadReading reading = Read(GameFields(Row("Ann", 500 + colours, colours), colours, "Caf\xe9 \x80"));
        ASSERT_TRUE(std::holds_alternative<TScoreRow>(reading)) << Reason(reading);
        EXPECT_EQ(std::get<TScoreRow>(reading).Organisation, "Café €");
        EXPECT_EQ(std::get<TScoreRow>(reading).Email, "bo@example.org");
    }
}

TEST(ReadUpload, TakesMissingWithTheCheckValueOfTheEmptyStoredName)
{
    THighScoreEntry row = Row("", 800, 4);
    const TUploadReading reading = Read(GameFields(row, 4, "Club"));
    ASSERT_TRUE(std::holds_alternative<TScoreRow>(reading)) << Reason(reading);
    EXPECT_EQ(std::get<TScoreRow>(reading).Name, "Missing");
    EXPECT_EQ(Reason(Read(GameFields(Row("Missing", 800, 4), 4, "Club"))), "accepted");
}

TEST(ReadUpload, AnswersTheGamesUnfilledRowAsEmpty)
{
    const TUploadReading reading = Read(GameFields(THighScoreEntry{}, 6, ""));
    EXPECT_TRUE(std::holds_alternative<TEmptyRow>(reading)) << Reason(reading);
}

struct TRefusalCase {
    const char* What;
    std::function<void(std::vector<std::string>&)> Change;
    const char* Reason;
};

class UploadRefusals : public testing::TestWithParam<TRefusalCase> {};

TEST_P(UploadRefusals, GiveTheirReason)
{
    std::vector<std::string> fields = GameFields(Row("Bo Ek", 1234, 5), 5, "Chess Club");
    GetParam().Change(fields);
    EXPECT_EQ(Reason(Read(fields)), GetParam().Reason);
}

std::string Encoded(const std::string& text)
{
    return EncodeUpload(text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadRefusals,
    testing::Values(
        TRefusalCase{"check value", [](auto& f) { f[12] = Encoded("12345"); }, "Bad check value"},
        TRefusalCase{"score changed", [](auto& f) { f[8] = Encoded("1235"); }, "Bad check value"},
        TRefusalCase{"name length changed", [](auto& f) { f[10] = Encoded("Bo Ekk"); }, "Bad check value"},
        TRefusalCase{"month 13", [](auto& f) { f[3] = Encoded("13"); }, "Bad date"},
        TRefusalCase{"29 February 2021", [](auto& f) { f[3] = Encoded("2"), f[4] = Encoded("29"); }, "Bad date"},
        TRefusalCase{"year 999", [](auto& f) { f[2] = Encoded("999"); }, "Bad date"},
        TRefusalCase{"year 10000", [](auto& f) { f[2] = Encoded("10000"); }, "Bad date"},
        TRefusalCase{"hour 24", [](auto& f) { f[5] = Encoded("24"); }, "Bad date"},
        TRefusalCase{"second 60", [](auto& f) { f[7] = Encoded("60"); }, "Bad date"},
        TRefusalCase{"negative score", [](auto& f) { f[8] = Encoded("-5"); }, "Bad score"},
        TRefusalCase{"level 0", [](auto& f) { f[9] = Encoded("0"); }, "Bad level"},
        TRefusalCase{"broken escape", [](auto& f) { f[10] = "%G1"; }, "Malformed entry"},
        TRefusalCase{"raw digit", [](auto& f) { f[8] = "1234"; }, "Malformed entry"},
        TRefusalCase{"leading zero", [](auto& f) { f[3] = Encoded("05"); }, "Malformed entry"},
        TRefusalCase{"name of 90 bytes", [](auto& f) { f[10] = Encoded(std::string(90, 'x')); }, "Name too long"},
        TRefusalCase{"e-mail of 130 bytes", [](auto& f) { f[11] = Encoded(std::string(130, 'x')); },
                     "E-mail address too long"},
        TRefusalCase{"organisation of 1025 bytes", [](auto& f) { f[1] = Encoded(std::string(1025, 'x')); },
                     "Organisation too long"},
        TRefusalCase{"11 colours", [](auto& f) { f[0] = "11"; }, "Unknown colour count"},
        TRefusalCase{"2 colours", [](auto& f) { f[0] = "2"; }, "Unknown colour count"},
        TRefusalCase{"no colour count", [](auto& f) { f[0] = "x"; }, "Malformed entry"},
        TRefusalCase{"14 fields", [](auto& f) { f.push_back("x"); }, "Wrong number of fields"}),
    [](const testing::TestParamInfo<TRefusalCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.What))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

TEST(ReadUpload, TakesAnyRealDateOfAFourDigitYear)
{
    // A player's clock may be far off: the date is theirs.
    for (const TLocalTime played : {TLocalTime{1985, 1, 1, 0, 0, 0}, TLocalTime{1000, 2, 28, 23, 59, 59},
                                    TLocalTime{2400, 2, 29, 12, 0, 0}, TLocalTime{9999, 12, 31, 1, 2, 3}}) {
        const THighScoreEntry row = SignedEntry("Ann", "a@example.org", 10, 1, played, 5);
        EXPECT_EQ(Reason(Read(GameFields(row, 5, "Club"))), "accepted") << played.Year;
    }
    const THighScoreEntry leapless = SignedEntry("Ann", "a@example.org", 10, 1, {2100, 2, 29, 12, 0, 0}, 5);
    EXPECT_EQ(Reason(Read(GameFields(leapless, 5, "Club"))), "Bad date");
}

// A "?" in a text reaches the server as a field separator: the one way of
// putting the fields together again that reads as the game's row is taken.
struct TSplitCase {
    const char* What;
    const char* Organisation;
    const char* Name;
    const char* Email;
};

class SplitTexts : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitTexts, AreReadAsTheGameWroteThem)
{
    const TSplitCase& c = GetParam();
    const THighScoreEntry row = SignedEntry(c.Name, c.Email, 4321, 3, {2022, 7, 8, 9, 10, 11}, 6);
    const TUploadReading reading = Read(GameFields(row, 6, c.Organisation));
    ASSERT_TRUE(std::holds_alternative<TScoreRow>(reading)) << Reason(reading);
    const TScoreRow& read = std::get<TScoreRow>(reading);
    EXPECT_EQ(read.Organisation, c.Organisation);
    EXPECT_EQ(read.Name, c.Name);
    EXPECT_EQ(read.Email, c.Email);
    EXPECT_EQ(read.Score, 4321);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTexts,
    testing::Values(TSplitCase{"InTheOrganisation", "Why? Club", "Ann", "ann@example.org"},
                    TSplitCase{"InTheName", "Club", "Ann?", "ann@example.org"},
                    TSplitCase{"InTheEmail", "Club", "Ann", "ann?@example.org"},
                    TSplitCase{"InAll", "?Club?", "A?n?n", "?a?"},
                    TSplitCase{"TwoInTheName", "Club", "??", "x"},
                    TSplitCase{"EightInAll", "????", "??", "??"}),
    [](const testing::TestParamInfo<TSplitCase>& info) { return std::string(info.param.What); });

TEST(ReadUpload, TakesAnEmptyRowWithAQuestionMarkInItsOrganisation)
{
    const TUploadReading reading = Read(GameFields(THighScoreEntry{}, 4, "Who? What?"));
    EXPECT_TRUE(std::holds_alternative<TEmptyRow>(reading)) << Reason(reading);
}

TEST(ReadUpload, RefusesWhatNoWayOfJoiningReads)
{
    const THighScoreEntry row = SignedEntry("Ann", "a@example.org", 10, 1, {2022, 1, 2, 3, 4, 5}, 5);
    std::vector<std::string> changed = GameFields(row, 5, "Club");
    changed.insert(changed.begin() + 9, "%31");
    EXPECT_EQ(Reason(Read(changed)), "Wrong number of fields") << "an extra number, in no text";
    EXPECT_EQ(Reason(Read(GameFields(row, 5, "?????????"))), "Wrong number of fields") << "nine more fields";
    std::vector<std::string> broken = GameFields(row, 5, "A?B");
    broken[2] = "%G1";
    EXPECT_EQ(Reason(Read(broken)), "Wrong number of fields");
}

TEST(ReadUpload, TakesNamesAndAddressesUpToTheirLimits)
{
    THighScoreEntry row = Row(std::string(89, 'n').c_str(), 10, 3);
    std::memset(row.Email, 'e', 129);
    row.Email[129] = '\0';
    EXPECT_EQ(Reason(Read(GameFields(row, 3, std::string(1024, 'o')))), "accepted");
}

TEST(TargetForLog, LeavesOutTheEmailAddress)
{
    EXPECT_EQ(TargetForLog("/cgi-brenmoor/HighScore?5?C?%31?%35?%33?%31?%35?%39?%31?%32?Bo?bo%40x?%2D%31"),
              "/cgi-brenmoor/HighScore?5?C?%31?%35?%33?%31?%35?%39?%31?%32?Bo?-?%2D%31");
    EXPECT_EQ(TargetForLog("/cgi-brenmoor/HighScore?5?C?1?2?3?4?5?6?7?8?B?o?bo%40x?%2D%31"),
              "/cgi-brenmoor/HighScore?5?C?1?2?3?4?5?6?7?8?B?-?-?%2D%31")
        << "a name with a \"?\" shifts the address";
    EXPECT_EQ(TargetForLog("/cgi-brenmoor/HighScore?5?C?1?2?3?4?5?6?7?8?B?bo%40x"),
              "/cgi-brenmoor/HighScore?5?C?1?2?3?4?5?6?7?8?B?-");
    EXPECT_EQ(TargetForLog("/cgi-brenmoor/HighScore?5?Chess%20Club"), "/cgi-brenmoor/HighScore?5?Chess%20Club");
    EXPECT_EQ(TargetForLog("/"), "/");
}

TEST(PageAddress, EncodesTheOrganisationAsTheGameDoes)
{
    EXPECT_EQ(PageAddress(5), "/cgi-brenmoor/HighScore?5");
    EXPECT_EQ(PageAddress(10, "Café Noir"), "/cgi-brenmoor/HighScore?10?Caf%E9%20Noir");
    EXPECT_EQ(PageAddress(4, "Why?"), "/cgi-brenmoor/HighScore?4?Why%3F");
}

TEST(Windows1252, GoesThereAndBackForEveryByte)
{
    std::string every;
    for (int byte = 1; byte < 256; ++byte)
        every.push_back(static_cast<char>(byte));
    EXPECT_EQ(ToWindows1252(FromWindows1252(every)), every);
    EXPECT_EQ(FromWindows1252("\x80\x9f\xe9"), "€Ÿé");
    EXPECT_EQ(ToWindows1252("\xe9\xff"), "??") << "broken UTF-8";
    EXPECT_EQ(ToWindows1252("日"), "?") << "outside the code page";
}

TEST(ServerOptions, ReadsTheCommandLine)
{
    std::string error;
    const auto defaults = ReadServerOptions({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->Address, "127.0.0.1");
    EXPECT_EQ(defaults->Port, 8080);
    EXPECT_EQ(defaults->Database, "blokkari-scores.sqlite");
    EXPECT_EQ(defaults->UploadsPerMinute, 600);

    const auto given = ReadServerOptions({"--listen", "[0:0::1]:9000", "--database=postgresql://a@b/c",
                                          "--uploads-per-minute", "0", "--behind-proxy", "--max-connections=50",
                                          "--threads", "3"},
                                         &error);
    ASSERT_TRUE(given) << error;
    EXPECT_EQ(given->Address, "::1");
    EXPECT_EQ(given->Port, 9000);
    EXPECT_EQ(given->Database, "postgresql://a@b/c");
    EXPECT_EQ(given->UploadsPerMinute, 0);
    EXPECT_TRUE(given->BehindProxy);
    EXPECT_EQ(given->MaxConnections, 50u);
    EXPECT_EQ(given->Threads, 3);
    EXPECT_TRUE(ReadServerOptions({"--help"}, &error)->Help);
    EXPECT_EQ(ReadServerOptions({"--listen", "[::]:80"}, &error)->Address, "::");
    EXPECT_EQ(ReadServerOptions({"--listen", "localhost:80"}, &error)->Address, "127.0.0.1");

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--listen", "8080"}, {"--listen", "host.example:80"}, {"--listen", "1.2.3.4:70000"},
          {"--listen", "::1:80"}, {"--listen"}, {"--uploads-per-minute", "-1"}, {"--max-connections", "0"},
          {"--threads", "x"}, {"--verbose"}}) {
        std::string shown;
        for (const std::string& argument : wrong)
            shown += argument + " ";
        EXPECT_FALSE(ReadServerOptions(wrong, &error)) << shown;
    }
}

TEST(DatabaseAddress, ReadsFilesAndPostgresAddressesAndNeverShowsThePassword)
{
    const auto file = ReadDatabaseAddress("scores.sqlite");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Kind, TDatabaseAddress::SQLite);
    EXPECT_EQ(file->File, "scores.sqlite");

    const auto postgres = ReadDatabaseAddress("postgresql://ann:s%40cret@db.example.org:6543/scores");
    ASSERT_TRUE(postgres);
    EXPECT_EQ(postgres->Kind, TDatabaseAddress::PostgreSQL);
    EXPECT_EQ(postgres->User, "ann");
    EXPECT_EQ(postgres->Password, "s@cret");
    EXPECT_EQ(postgres->Host, "db.example.org");
    EXPECT_EQ(postgres->Port, 6543);
    EXPECT_EQ(postgres->Database, "scores");
    EXPECT_EQ(postgres->Shown(), "postgresql://ann@db.example.org:6543/scores");

    // Without one in the address, libpq finds the password itself.
    const auto withoutPassword = ReadDatabaseAddress("postgres://ann@[fd00::5]/scores");
    ASSERT_TRUE(withoutPassword);
    EXPECT_EQ(withoutPassword->Password, "");
    EXPECT_EQ(withoutPassword->Host, "fd00::5");
    EXPECT_EQ(withoutPassword->Port, 5432);
    EXPECT_EQ(withoutPassword->Shown(), "postgresql://ann@[fd00::5]:5432/scores");

    for (const char* wrong : {"", "postgresql://db/scores", "postgresql://ann@db/", "mysql://ann@db/x",
                              "postgresql://ann@db/scores?sslmode=require", "postgresql://ann@db:0/x",
                              "postgresql://ann@db:99999/x", "postgresql://a%G1@db/x", "postgresql://ann@/x"})
        EXPECT_FALSE(ReadDatabaseAddress(wrong)) << wrong;
}

TEST(RateLimit, RefusesTheUploadAfterTheLimitAndRefillsOverAMinute)
{
    TRateLimit limit(3);
    const auto start = TRateLimit::TClock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limit.Take("10.0.0.1", start));
    int retryAfter = 0;
    EXPECT_FALSE(limit.Take("10.0.0.1", start, &retryAfter));
    EXPECT_EQ(retryAfter, 20);
    EXPECT_TRUE(limit.Take("10.0.0.2", start)) << "each address has its own";
    EXPECT_TRUE(limit.Take("10.0.0.1", start + std::chrono::seconds(20)));
    EXPECT_FALSE(limit.Take("10.0.0.1", start + std::chrono::seconds(21)));
    TRateLimit none(0);
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(none.Take("x", start));
}

TEST(ClientAddress, CountsAMappedAddressAsIpv4AndAnIpv6ClientByItsSlash64)
{
    struct TCase {
        const char* Address;
        const char* Shown;
        const char* Counted;
    };
    const TCase cases[] = {
        {"10.9.9.9", "10.9.9.9", "10.9.9.9"},
        {"::ffff:10.9.9.9", "10.9.9.9", "10.9.9.9"},
        {"0:0:0:0:0:ffff:a09:909", "10.9.9.9", "10.9.9.9"},
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"::1", "::1", "::/64"},
        {"not an address", "", ""},
        {"10.9.9.9 ", "", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ShownAddress(c.Address), c.Shown) << c.Address;
        EXPECT_EQ(UploadClient(c.Address), c.Counted) << c.Address;
    }
}

TEST(ClientAddress, BehindAProxyIsTheLastForwardedAddress)
{
    EXPECT_EQ(ForwardedClient("1.2.3.4, ::ffff:10.0.0.7", "127.0.0.1"), "10.0.0.7");
    EXPECT_EQ(ForwardedClient(" 2001:db8::9 ", "127.0.0.1"), "2001:db8::9");
    EXPECT_EQ(ForwardedClient("", "::ffff:127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ForwardedClient("1.2.3.4, garbage", "127.0.0.1"), "127.0.0.1") << "a forged last entry counts the proxy";
}

TEST(RateLimit, CountsEveryAddressOfOneSlash64AsOneClient)
{
    TRateLimit limit(2);
    const auto now = TRateLimit::TClock::now();
    EXPECT_TRUE(limit.Take(UploadClient("2001:db8:1:2::a"), now));
    EXPECT_TRUE(limit.Take(UploadClient("2001:db8:1:2::b"), now));
    EXPECT_FALSE(limit.Take(UploadClient("2001:db8:1:2:ffff::c"), now));
    EXPECT_TRUE(limit.Take(UploadClient("2001:db8:1:3::a"), now)) << "the next /64 is another client";
    EXPECT_TRUE(limit.Take(UploadClient("10.9.9.9"), now));
    EXPECT_TRUE(limit.Take(UploadClient("::ffff:10.9.9.9"), now));
    EXPECT_FALSE(limit.Take(UploadClient("0:0:0:0:0:ffff:a09:909"), now)) << "three spellings of one client";
}

TEST(AccessLog, WritesEveryByteOutsidePrintableAsciiEscaped)
{
    EXPECT_EQ(EscapedForLog("/a\rb\x1b[2J\x7f\xe9\\ ok"), "/a\\x0Db\\x1B[2J\\x7F\\xE9\\x5C ok");
    const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000123));
    const std::string line =
        AccessLogLine(at, "10.0.0.1", "GET", "/x\r\n2023-11-14T22:13:20.123Z 6.6.6.6 GET / 200 page", 400,
                      "Bad request", 1.5);
    EXPECT_EQ(line, "2023-11-14T22:13:20.123Z 10.0.0.1 GET /x\\x0D\\x0A2023-11-14T22:13:20.123Z 6.6.6.6 GET / 200 page"
                    " 400 \"Bad request\" 1.500ms");
    EXPECT_EQ(AccessLogLine(at, "", "", "", 408, "Request timeout", 0), "2023-11-14T22:13:20.123Z - - - 408 \"Request timeout\" 0.000ms");
}

TEST(AccessLog, LeavesOutTheEmailAddressAndCutsALongTarget)
{
    const auto at = std::chrono::system_clock::now();
    const std::string upload = "/cgi-brenmoor/HighScore?5?C?%31?%35?%33?%31?%35?%39?%31?%32?Bo?bo%40x?%2D%31";
    EXPECT_EQ(AccessLogLine(at, "::1", "GET", upload, 200, "stored", 2).find("bo%40x"), std::string::npos);
    const std::string longTarget = "/cgi-brenmoor/HighScore?5?" + std::string(600, 'a') + "?secret%40x";
    const std::string line = AccessLogLine(at, "::1", "GET", longTarget, 414, "Request line too long", 2);
    EXPECT_NE(line.find(" GET /cgi-brenmoor/HighScore?... 414 "), std::string::npos) << line;
}

// The routes without a socket: each request's answer, or the job it gives the store.
struct TRouteCase {
    const char* Name;
    std::string Method;
    std::string Target;
    std::string Accept;
    int Status;  // 0: a job for the store, its outcome "upload" or "page"
    const char* Outcome;
};

class Routes : public testing::TestWithParam<TRouteCase> {};

const std::string Script = std::string(ScriptPath) + "?";
const std::string KnownExample = Script + "5?Chess%20Club?%31%39%39%39?%35?%33%31?%31%34?%35?%39?%31%32%33%34?%32?"
                                         "Bo%20Ek?none?%2D%31%31%32%39%31%36%35%31%37";

// The target the game sends for the row.
std::string GameTarget(const THighScoreEntry& row, int colourCount, const std::string& organisation)
{
    return UploadCommonPart(Script, std::to_string(colourCount), organisation) + UploadEntryPart(row, "x@example.org");
}

TEST_P(Routes, AnswerOrHandTheStoreTheirJob)
{
    TRateLimit limit(600);
    const TRouteCase& c = GetParam();
    const TRouted routed = Route({c.Method, c.Target, c.Accept, "10.0.0.1"}, limit, TRateLimit::TClock::now());
    if (c.Status == 0) {
        EXPECT_EQ(std::holds_alternative<TUploadJob>(routed), std::string(c.Outcome) == "upload");
        EXPECT_EQ(std::holds_alternative<TPageJob>(routed), std::string(c.Outcome) == "page");
        return;
    }
    ASSERT_TRUE(std::holds_alternative<TResponse>(routed));
    const TResponse& response = std::get<TResponse>(routed);
    EXPECT_EQ(response.Status, c.Status);
    EXPECT_EQ(response.Outcome, c.Outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Routes,
    testing::Values(
        TRouteCase{"Upload", "GET", KnownExample, "", 0, "upload"},
        TRouteCase{"UploadWithAQuestionMarkInTheName", "GET", GameTarget(Row("Bo?", 70, 5), 5, "Club"), "", 0, "upload"},
        TRouteCase{"Page", "GET", Script + "5", "", 0, "page"},
        TRouteCase{"HeadOfAPage", "HEAD", Script + "5?Club", "", 0, "page"},
        TRouteCase{"Home", "GET", "/", "", 0, "page"},
        TRouteCase{"HomeAsJson", "GET", "/", "application/json", 0, "page"},
        TRouteCase{"Health", "GET", "/healthz", "", 0, "page"},
        TRouteCase{"HeadOfHealth", "HEAD", "/healthz", "", 0, "page"},
        TRouteCase{"Table", "GET", "/tables/5", "", 0, "page"},
        TRouteCase{"TableAfterAGame", "GET", "/tables/5?after=100,1234,202001021200,7,5,Player%2020", "", 0, "page"},
        TRouteCase{"TableWithOtherParameters", "GET", "/tables/10?from=mail&colours=3", "", 0, "page"},
        TRouteCase{"Organisation", "GET", "/organisations/Chess%20Club", "", 0, "page"},
        TRouteCase{"OrganisationOfOneTable", "GET", "/organisations/Chess%20Club?colours=7", "", 0, "page"},
        TRouteCase{"NoOrganisation", "GET", "/organisations/", "", 0, "page"},
        TRouteCase{"Player", "GET", "/players/Bo%20Ek?colours=3&after=1,2,202001021200,3,3,Bo%20Ek", "", 0, "page"},
        TRouteCase{"Stylesheet", "GET", "/site/site.css", "", 200, "file"},
        TRouteCase{"Logo", "HEAD", "/site/logo.png?v=old", "", 200, "file"},
        TRouteCase{"Favicon", "GET", "/favicon.ico", "", 200, "file"},
        TRouteCase{"EmptyRow", "GET", Script + "5?Club?%30?%30?%30?%30?%30?%30?%30?%30?Missing?none?%30", "", 200,
                   "empty"},
        TRouteCase{"BadCheckValue", "GET", KnownExample + "%31", "", 400, "Bad check value"},
        TRouteCase{"UploadByHead", "HEAD", KnownExample, "", 405, "Method not allowed"},
        TRouteCase{"PostToThePage", "POST", Script + "5", "", 405, "Method not allowed"},
        TRouteCase{"UnknownMethod", "BREW", "/", "", 405, "Method not allowed"},
        TRouteCase{"PostToHealth", "POST", "/healthz", "", 405, "Method not allowed"},
        TRouteCase{"PutAPicture", "PUT", "/site/logo.png", "", 405, "Method not allowed"},
        TRouteCase{"PostToAPlayer", "POST", "/players/Ann", "", 405, "Method not allowed"},
        TRouteCase{"OtherPath", "GET", "/cgi-bin/HighScore?5", "", 404, "No such page"},
        TRouteCase{"MissingPicture", "GET", "/site/nothing.png", "", 404, "No such page"},
        TRouteCase{"TablesWithoutACount", "GET", "/tables/", "", 404, "No such page"},
        TRouteCase{"TableOfElevenColours", "GET", "/tables/11", "", 404, "No such page"},
        TRouteCase{"PlayerInAFolder", "GET", "/players/Ann/games", "", 404, "No such page"},
        TRouteCase{"ThreeFields", "GET", Script + "5?a?b", "", 400, "Wrong number of fields"},
        TRouteCase{"ElevenColours", "GET", Script + "11", "application/json", 404, "Unknown colour count"},
        TRouteCase{"BrokenOrganisation", "GET", Script + "5?%G1", "", 400, "Malformed organisation"},
        TRouteCase{"ShortCursor", "GET", "/tables/5?after=100,1234,202001021200", "", 400, "Bad address"},
        TRouteCase{"CursorWithSeconds", "GET", "/tables/5?after=1,2,20200102120000,3,5,x", "", 400, "Bad address"},
        TRouteCase{"CursorOfWords", "GET", "/tables/5?after=one,2,202001021200,3,5,x", "", 400, "Bad address"},
        TRouteCase{"BrokenEscapeInAPlayer", "GET", "/players/%G1", "", 400, "Bad address"},
        TRouteCase{"PlayerOutsideTheCodePage", "GET", "/players/%E6%97%A5", "", 400, "Bad address"},
        TRouteCase{"BrokenUtf8", "GET", "/organisations/%C3", "", 400, "Bad address"},
        TRouteCase{"ZeroByte", "GET", "/players/a%00b", "", 400, "Bad address"},
        TRouteCase{"ColoursOfNoTable", "GET", "/organisations/Club?colours=2", "", 400, "Bad address"}),
    [](const testing::TestParamInfo<TRouteCase>& info) { return std::string(info.param.Name); });

TEST(Routes, AnswerABrowserWithAPageAndJsonWithJson)
{
    TRateLimit limit(600);
    const auto now = TRateLimit::TClock::now();
    const TRouted missing = Route({"GET", "/nowhere", "text/html,*/*", "::1"}, limit, now);
    EXPECT_EQ(std::get<TResponse>(missing).ContentType, "text/html; charset=utf-8");
    EXPECT_NE(std::get<TResponse>(missing).Body.find("<h2>404 No such page</h2>"), std::string::npos);
    const TRouted json = Route({"GET", Script + "2", "application/json", "::1"}, limit, now);
    EXPECT_EQ(std::get<TResponse>(json).Body, "{\"error\":\"Unknown colour count\"}");
    const TRouted badAddress = Route({"GET", "/players/%G1", "application/json", "::1"}, limit, now);
    EXPECT_EQ(std::get<TResponse>(badAddress).Body, "{\"error\":\"Bad address\"}");
    const TPageJob page = std::get<TPageJob>(Route({"GET", Script + "5?Caf%E9", "Application/JSON", "::1"}, limit, now));
    const TGamesPage& games = std::get<TGamesPage>(page.Page);
    EXPECT_EQ(games.ColourCount, 5);
    EXPECT_EQ(games.Organisation, "Café");
    EXPECT_TRUE(page.Json);
    EXPECT_EQ(PageAnswer(page, std::nullopt).Status, 503);
    EXPECT_EQ(PageAnswer(page, TPageLists{{}}).ContentType, "application/json");
    const TPageJob html = std::get<TPageJob>(Route({"GET", "/", "text/html,*/*", "::1"}, limit, now));
    EXPECT_FALSE(html.Json);
}

TEST(Routes, AnswerWhatTheStoreDidWithAnUpload)
{
    EXPECT_EQ(UploadAnswer(TUploadResult::Stored).Body, "Stored\n");
    EXPECT_EQ(UploadAnswer(TUploadResult::AlreadyStored).Body, "Already stored\n");
    EXPECT_EQ(UploadAnswer(TUploadResult::AlreadyStored).Outcome, "duplicate");
    const TResponse failed = UploadAnswer(TUploadResult::Failed);
    EXPECT_EQ(failed.Status, 503);
    EXPECT_EQ(failed.Reason, "Database unavailable");
}

TEST(Routes, LimitUploadsPerClientButNotPages)
{
    TRateLimit limit(1);
    const auto now = TRateLimit::TClock::now();
    EXPECT_TRUE(std::holds_alternative<TUploadJob>(Route({"GET", KnownExample, "", "::ffff:10.1.1.1"}, limit, now)));
    const TRouted refused = Route({"GET", KnownExample, "", "10.1.1.1"}, limit, now);
    ASSERT_TRUE(std::holds_alternative<TResponse>(refused));
    EXPECT_EQ(std::get<TResponse>(refused).Status, 429);
    EXPECT_EQ(std::get<TResponse>(refused).Headers.at(0).first, "Retry-After");
    for (const char* page : {"/cgi-brenmoor/HighScore?5", "/", "/healthz", "/tables/5", "/site/site.css"}) {
        const TRouted routed = Route({"GET", page, "", "10.1.1.1"}, limit, now);
        const auto* answer = std::get_if<TResponse>(&routed);
        EXPECT_TRUE(std::holds_alternative<TPageJob>(routed) || (answer && answer->Status == 200)) << page;
    }
    const std::string emptyRow = Script + "5?Club?%30?%30?%30?%30?%30?%30?%30?%30?Missing?none?%30";
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(std::get<TResponse>(Route({"GET", emptyRow, "", "10.1.1.1"}, limit, now)).Outcome, "empty")
            << "a Transmit's unfilled rows are no uploads";
}

// A database that hands out made-up games and notes what it was asked.
class TMadeUpDatabase : public TDatabase {
public:
    std::vector<TAdded> AddAll(const std::vector<TScoreRow>& rows) override
    {
        return std::vector<TAdded>(rows.size(), TAdded::Stored);
    }
    std::vector<TRankedRow> Games(const TGameQuery& query) override
    {
        Queries.push_back(query);
        return MadeUp(std::min(query.Limit, Stored), query.After ? query.After->Rank + 1 : 1);
    }
    std::vector<TRankedRow> Latest(int limit) override
    {
        LatestLimits.push_back(limit);
        return MadeUp(std::min(limit, Stored), 1);
    }
    void Check() override
    {
        ++Checks;
        if (Broken)
            throw TStoreError("the database is gone");
    }
    int SchemaVersion() override { return CurrentSchemaVersion; }

    // Games numbered from the rank on: "Player 1" with 10000 points, "Player 2" with 9990, ...
    static std::vector<TRankedRow> MadeUp(int count, int firstRank)
    {
        std::vector<TRankedRow> games;
        for (int rank = firstRank; rank < firstRank + count; ++rank) {
            TRankedRow game;
            game.Rank = rank;
            game.Row.ColourCount = 3 + rank % 8;
            game.Row.Name = "Player " + std::to_string(rank);
            game.Row.Email = "secret" + std::to_string(rank) + "@example.org";
            game.Row.Organisation = rank % 2 ? "Chess Club" : "Go Club";
            game.Row.Score = 10000 - 10 * rank;
            game.Row.Level = 1 + rank % 9;
            game.Row.Year = 2020;
            game.Row.Month = 1;
            game.Row.Day = 2;
            game.Row.Hour = 12;
            game.Row.Minute = rank % 60;
            game.Row.Second = 7;
            games.push_back(game);
        }
        return games;
    }

    int Stored = 1000;
    bool Broken = false;
    std::vector<TGameQuery> Queries;
    std::vector<int> LatestLimits;
    int Checks = 0;
};

TPageJob PageJobOf(const std::string& target, std::string_view accept = "")
{
    TRateLimit limit(600);
    return std::get<TPageJob>(Route({"GET", target, accept, "10.0.0.1"}, limit, TRateLimit::TClock::now()));
}

TResponse Answered(const std::string& target, TMadeUpDatabase& database, std::string_view accept = "")
{
    const TPageJob job = PageJobOf(target, accept);
    return PageAnswer(job, PageReading(job)(database));
}

TEST(Routes, ReadTheHomePagesTablesAndLatestGamesOnOneConnection)
{
    TMadeUpDatabase database;
    const TResponse home = Answered("/", database);
    ASSERT_EQ(database.Queries.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const TGameQuery& query = database.Queries[i];
        EXPECT_EQ(query.ColourCount, 3 + i);
        EXPECT_EQ(query.Limit, 10);
        EXPECT_FALSE(query.Organisation || query.Player || query.After);
    }
    EXPECT_EQ(database.LatestLimits, std::vector<int>{20});
    EXPECT_EQ(home.Status, 200);
    EXPECT_EQ(home.Outcome, "page");
    for (int count = 3; count <= 10; ++count)
        EXPECT_NE(home.Body.find("<h2><a href=\"/tables/" + std::to_string(count) + "\">" + std::to_string(count)
                                 + " colours</a></h2>"),
                  std::string::npos)
            << count;
    EXPECT_NE(home.Body.find("<h2>Latest uploads</h2>"), std::string::npos);
    EXPECT_EQ(home.Body.find("secret"), std::string::npos);
}

struct TReadCase {
    const char* Name;
    std::string Target;
    std::optional<int> ColourCount;
    std::optional<std::string> Organisation;
    std::optional<std::string> Player;
    std::optional<int> AfterRank;
};

class PageReadings : public testing::TestWithParam<TReadCase> {};

TEST_P(PageReadings, AskForOneGameMoreThanThePageShows)
{
    const TReadCase& c = GetParam();
    TMadeUpDatabase database;
    Answered(c.Target, database);
    ASSERT_EQ(database.Queries.size(), 1u);
    const TGameQuery& query = database.Queries.front();
    EXPECT_EQ(query.ColourCount, c.ColourCount);
    EXPECT_EQ(query.Organisation, c.Organisation);
    EXPECT_EQ(query.Player, c.Player);
    EXPECT_EQ(query.After ? std::optional<int>(query.After->Rank) : std::nullopt, c.AfterRank);
    EXPECT_EQ(query.Limit, 101);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageReadings,
    testing::Values(TReadCase{"TheGamesTable", Script + "5", 5, std::nullopt, std::nullopt, std::nullopt},
                    TReadCase{"TheGamesOrganisation", Script + "7?Caf%E9", 7, "Café", std::nullopt, std::nullopt},
                    TReadCase{"ATablesNextPage", "/tables/4?after=100,9000,202001021211,2,7,Player%20100", 4,
                              std::nullopt, std::nullopt, 100},
                    TReadCase{"AnOrganisation", "/organisations/Caf%C3%A9", std::nullopt, "Café", std::nullopt,
                              std::nullopt},
                    TReadCase{"APlayerOfOneTable", "/players/Bo%20Ek?colours=9", 9, std::nullopt, "Bo Ek",
                              std::nullopt}),
    [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.Name); });

TEST(Routes, LinkTheNextPageByTheLastGameShownAndTheFirstPageFromTheNext)
{
    TMadeUpDatabase database;
    const TResponse first = Answered("/tables/6", database);
    EXPECT_EQ(CountOf(first.Body, "<td class=\"num rank\">"), 100);
    EXPECT_NE(first.Body.find("<td class=\"num rank\">100</td>"), std::string::npos);
    EXPECT_EQ(first.Body.find("<td class=\"num rank\">101</td>"), std::string::npos) << "the extra game is not shown";
    EXPECT_NE(first.Body.find("<a rel=\"next\" href=\"/tables/6?after=100,9000,202001021240,2,7,Player%20100\">"),
              std::string::npos)
        << first.Body;
    EXPECT_EQ(first.Body.find("rel=\"first\""), std::string::npos) << "the first page links no first page";

    const TResponse second = Answered("/tables/6?after=100,9000,202001021240,2,7,Player%20100", database);
    const TGameCursor& after = *database.Queries.back().After;
    EXPECT_EQ(after.Rank, 100);
    EXPECT_EQ(after.Score, 9000);
    EXPECT_EQ(after.PlayedAt, "2020-01-02 12:40");
    EXPECT_EQ(after.Name, "Player 100");
    EXPECT_EQ(after.Level, 2);
    EXPECT_EQ(after.ColourCount, 7);
    EXPECT_NE(second.Body.find("<td class=\"num rank\">101</td>"), std::string::npos);
    EXPECT_NE(second.Body.find("<a rel=\"first\" href=\"/tables/6\">First page</a>"), std::string::npos);

    database.Stored = 100;
    const TResponse whole = Answered("/organisations/Go%20Club?colours=6", database);
    EXPECT_EQ(CountOf(whole.Body, "<td class=\"num rank\">"), 100);
    EXPECT_EQ(whole.Body.find("rel=\"next\""), std::string::npos) << "a hundred games fill one page";
    EXPECT_EQ(CountOf(whole.Body, "<td class=\"name\">"), 100);

    const TResponse player = Answered("/players/Player%201", database);
    EXPECT_EQ(CountOf(player.Body, "<td class=\"num score\">"), 100);
    EXPECT_EQ(player.Body.find("<th>Name</th>"), std::string::npos) << "a player's page names the player once";
    EXPECT_EQ(player.Body.find("<td class=\"name\">"), std::string::npos);
}

TEST(Routes, AnswerAPagesJsonWithItsGamesAndTheNextPage)
{
    TMadeUpDatabase database;
    const nlohmann::json player = nlohmann::json::parse(Answered("/players/Bo%20Ek", database, "application/json").Body);
    EXPECT_TRUE(player["colourCount"].is_null());
    EXPECT_TRUE(player["organisation"].is_null());
    EXPECT_EQ(player["player"], "Bo Ek");
    ASSERT_EQ(player["rows"].size(), 100u);
    EXPECT_EQ(player["rows"][0], nlohmann::json::parse(R"({"rank":1,"name":"Player 1","score":9990,"level":2,
        "date":"2020-01-02T12:01:07","organisation":"Chess Club","colourCount":4})"));
    EXPECT_EQ(player["next"], "/players/Bo%20Ek?after=100,9000,202001021240,2,7,Player%20100");

    database.Stored = 3;
    const nlohmann::json table = nlohmann::json::parse(Answered(Script + "8?Go%20Club", database, "application/json").Body);
    EXPECT_EQ(table["colourCount"], 8);
    EXPECT_EQ(table["organisation"], "Go Club");
    EXPECT_TRUE(table["player"].is_null());
    EXPECT_EQ(table["rows"].size(), 3u);
    EXPECT_TRUE(table["next"].is_null());

    const std::string homeText = Answered("/", database, "application/json").Body;
    EXPECT_EQ(homeText.find("secret"), std::string::npos) << "no e-mail address";
    const nlohmann::json home = nlohmann::json::parse(homeText);
    ASSERT_EQ(home["tables"].size(), 8u);
    EXPECT_EQ(home["tables"][0]["colourCount"], 3);
    EXPECT_EQ(home["tables"][7]["colourCount"], 10);
    EXPECT_EQ(home["tables"][7]["rows"].size(), 3u);
    EXPECT_EQ(home["latest"].size(), 3u);
    EXPECT_EQ(home["latest"][0]["name"], "Player 1");
}

TEST(Routes, AnswerTheHealthCheckFromTheDatabasesAnswer)
{
    TMadeUpDatabase database;
    const TPageJob job = PageJobOf("/healthz", "application/json");
    const TResponse healthy = PageAnswer(job, PageReading(job)(database));
    EXPECT_EQ(database.Checks, 1);
    EXPECT_TRUE(database.Queries.empty());
    EXPECT_EQ(healthy.Status, 200);
    EXPECT_EQ(healthy.Body, "ok\n");
    EXPECT_FALSE(healthy.Logged) << "a monitor's checks do not fill the log";

    database.Broken = true;
    EXPECT_THROW(PageReading(job)(database), TStoreError) << "the store answers nothing then";
    const TResponse failed = PageAnswer(job, std::nullopt);
    EXPECT_EQ(failed.Status, 503);
    EXPECT_EQ(failed.Reason, "Database unavailable");
    EXPECT_TRUE(failed.Logged);
}

// Every address of a site file in the text: "/site/NAME?v=VERSION".
std::vector<std::string> SiteFilesIn(const std::string& text)
{
    std::vector<std::string> addresses;
    for (std::size_t at = text.find("/site/"); at != std::string::npos; at = text.find("/site/", at + 1))
        addresses.push_back(text.substr(at, text.find_first_of("\")", at) - at));
    return addresses;
}

TEST(Routes, ServeTheFilesThePagesLinkToBeKeptForAYear)
{
    TMadeUpDatabase database;
    const std::vector<std::string> linked = SiteFilesIn(Answered("/", database).Body);
    ASSERT_EQ(linked.size(), 3u) << "the stylesheet, the icon and the logo";
    TRateLimit limit(600);
    const auto now = TRateLimit::TClock::now();
    std::vector<std::string> addresses = linked;
    for (const std::string& address : linked) {
        const TResponse file = std::get<TResponse>(Route({"GET", address, "", "10.0.0.1"}, limit, now));
        EXPECT_EQ(file.Status, 200) << address;
        EXPECT_EQ(file.Headers.at(0), (std::pair<std::string, std::string>("Cache-Control",
                                                                           "public, max-age=31536000, immutable")))
            << address;
        if (address.starts_with("/site/site.css")) {
            EXPECT_EQ(file.ContentType, "text/css; charset=utf-8");
            const std::vector<std::string> pictures = SiteFilesIn(file.Body);
            ASSERT_FALSE(pictures.empty()) << "the stylesheet shows the bricks";
            addresses.insert(addresses.end(), pictures.begin(), pictures.end());
        } else {
            EXPECT_EQ(file.ContentType, "image/png");
            EXPECT_TRUE(file.Body.starts_with("\x89PNG\r\n")) << address;
        }
    }
    for (const std::string& address : addresses)
        EXPECT_EQ(std::get<TResponse>(Route({"GET", address, "", "10.0.0.1"}, limit, now)).Status, 200) << address;
    const TResponse icon = std::get<TResponse>(Route({"GET", "/favicon.png", "", "10.0.0.1"}, limit, now));
    EXPECT_EQ(icon.Headers.at(0).second, "public, max-age=86400") << "an address of no version is kept a day";
    EXPECT_TRUE(icon.Body.starts_with("\x89PNG\r\n"));
}

// What a page is and what its address says: the site's addresses read back
// as the pages they were made for.
bool SamePage(const TGamesPage& a, const TGamesPage& b)
{
    const auto key = [](const std::optional<TGameCursor>& c) {
        return c ? std::make_optional(std::tuple(c->Rank, c->Score, c->PlayedAt, c->Name, c->Level, c->ColourCount)) : std::nullopt;
    };
    return a.ColourCount == b.ColourCount && a.Organisation == b.Organisation && a.Player == b.Player
        && key(a.After) == key(b.After);
}

struct TAddressCase {
    const char* Name;
    TGamesPage Page;
    std::string Address;
};

class SiteAddresses : public testing::TestWithParam<TAddressCase> {};

TEST_P(SiteAddresses, AreMadeAndReadBackAsTheirPage)
{
    const TAddressCase& c = GetParam();
    const std::string address = PageAddressOf(c.Page);
    EXPECT_EQ(address, c.Address);
    const std::size_t mark = address.find('?');
    const TSiteRead read = ReadSiteAddress(address.substr(0, mark),
                                           mark == std::string::npos ? std::string() : address.substr(mark + 1));
    ASSERT_EQ(read.Ask, TSiteAsk::Page);
    EXPECT_TRUE(SamePage(read.Page, c.Page));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteAddresses,
    testing::Values(
        TAddressCase{"ATable", {.ColourCount = 5}, "/tables/5"},
        TAddressCase{"ATablesNextPage",
                     {.ColourCount = 10, .After = TGameCursor{100, 1234, "2020-01-02 12:00", "Player 20", 17, 10}},
                     "/tables/10?after=100,1234,202001021200,17,10,Player%2020"},
        TAddressCase{"AnOrganisation", {.Organisation = "Café Noir"}, "/organisations/Caf%C3%A9%20Noir"},
        TAddressCase{"NoOrganisationsGamesOfOneTable", {.ColourCount = 7, .Organisation = ""},
                     "/organisations/?colours=7"},
        TAddressCase{"APlayerWithEveryMark",
                     {.ColourCount = 3,
                      .Player = "A,b&c=d?/%€ <x>",
                      .After = TGameCursor{1, 0, "1999-05-31 14:05", "a,b&c", 2, 3}},
                     "/players/A%2Cb%26c%3Dd%3F%2F%25%E2%82%AC%20%3Cx%3E?colours=3&after=1,0,199905311405,2,3,a%2Cb%26c"},
        TAddressCase{"APlayersNextPage",
                     {.Player = "Bo Ek", .After = TGameCursor{101, 50, "1999-05-31 14:05", "Bo Ek", 3, 4}},
                     "/players/Bo%20Ek?after=101,50,199905311405,3,4,Bo%20Ek"}),
    [](const testing::TestParamInfo<TAddressCase>& info) { return std::string(info.param.Name); });

TEST(GamesPage, EscapesEveryTextFromAnUploadAndShowsNoEmailAddress)
{
    TRankedRow ranked = TMadeUpDatabase::MadeUp(1, 1).front();
    ranked.Row.Name = "<script>alert(\"x\")</script>";
    ranked.Row.Organisation = "A&B <i>";
    const TGamesShown shown{{.Player = ranked.Row.Name}, {ranked}, std::nullopt};
    const std::string html = GamesPage(shown);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    const std::string table = GamesPage({{.ColourCount = 5}, {ranked}, std::nullopt});
    EXPECT_NE(table.find("<td class=\"name\"><a href=\"/players/%3Cscript%3Ealert%28%22x%22%29%3C%2Fscript%3E\">"
                         "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</a></td>"),
              std::string::npos)
        << table;
    EXPECT_NE(html.find("<td class=\"org\"><a href=\"/organisations/A%26B%20%3Ci%3E\">A&amp;B &lt;i&gt;</a></td>"),
              std::string::npos);
    EXPECT_NE(html.find("<title>Blokkari high scores: player &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</title>"),
              std::string::npos);
    EXPECT_EQ(html.find("secret"), std::string::npos);
    EXPECT_EQ(GamesJson(shown).find("secret"), std::string::npos);
    const THomeGames home{{{ranked}}, {ranked}};
    EXPECT_EQ(HomePage(home).find("<script>"), std::string::npos);
    EXPECT_EQ(HomePage(home).find("secret"), std::string::npos);
    EXPECT_EQ(HomeJson(home).find("secret"), std::string::npos);
}

TEST(GamesPage, ShowsEachGamesColourCountWhenThePageSpansTables)
{
    const std::vector<TRankedRow> games = TMadeUpDatabase::MadeUp(2, 1);
    const std::string player = GamesPage({{.Player = "Ann"}, games, std::nullopt});
    EXPECT_NE(player.find("<tr><td class=\"num rank\">1</td><td class=\"num colours\">4</td><td class=\"num score\">"),
              std::string::npos);
    EXPECT_NE(player.find("<td class=\"num colours\">5</td>"), std::string::npos);
    const std::string table = GamesPage({{.ColourCount = 4}, games, std::nullopt});
    EXPECT_EQ(table.find("class=\"num colours\""), std::string::npos);
    EXPECT_NE(GamesPage({{.ColourCount = 4}, {}, std::nullopt}).find("No games yet."), std::string::npos);
}

TEST(GamesPage, LinksEachColourCountOfTheSameGames)
{
    const std::string organisation = GamesPage({{.ColourCount = 7, .Organisation = "Go Club"}, {}, std::nullopt});
    EXPECT_NE(organisation.find("<a href=\"/organisations/Go%20Club\">All</a>"), std::string::npos);
    EXPECT_NE(organisation.find("<strong aria-current=\"page\">7</strong>"), std::string::npos);
    EXPECT_NE(organisation.find("<a href=\"/organisations/Go%20Club?colours=3\">3</a>"), std::string::npos);
    const std::string table = GamesPage({{.ColourCount = 3}, {}, std::nullopt});
    EXPECT_NE(table.find("<a href=\"/tables/10\">10</a>"), std::string::npos);
    EXPECT_EQ(table.find(">All<"), std::string::npos) << "a table is of one colour count";
}

TEST(Pages, SayNothingOfHowTheyAreMade)
{
    TMadeUpDatabase database;
    for (const std::string& target : {std::string("/"), Script + "5", std::string("/players/Ann")}) {
        const std::string html = Answered(target, database).Body;
        EXPECT_EQ(html.find("JSON"), std::string::npos) << target;
        EXPECT_EQ(html.find("Accept"), std::string::npos) << target;
    }
}

}
