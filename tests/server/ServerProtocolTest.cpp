#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/DatabaseAddress.h"
#include "server/Pages.h"
#include "server/Protocol.h"
#include "server/RateLimit.h"
#include "server/Routes.h"
#include "server/AccessLog.h"
#include "server/ClientAddress.h"
#include "server/ServerOptions.h"
#include "server/Windows1252.h"
#include "support/Entries.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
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

TEST(TablePage, EscapesEveryTextFromAnUpload)
{
    TRankedRow ranked;
    ranked.Rank = 1;
    ranked.Row.Name = "<script>alert(\"x\")</script>";
    ranked.Row.Organisation = "A&B <i>";
    ranked.Row.Email = "secret@example.org";
    ranked.Row.Score = 10;
    ranked.Row.Level = 1;
    ranked.Row.Year = 2020;
    ranked.Row.Month = 1;
    ranked.Row.Day = 2;
    const std::string html = TablePage(5, std::nullopt, {ranked});
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("A&amp;B &lt;i&gt;"), std::string::npos);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(html.find("secret"), std::string::npos);
    EXPECT_EQ(TableJson(5, std::nullopt, {ranked}).find("secret"), std::string::npos);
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
    int Status;  // 0: a job for the store
    const char* Outcome;
};

class Routes : public testing::TestWithParam<TRouteCase> {};

const std::string Script = std::string(ScriptPath) + "?";
const std::string KnownExample = Script + "5?Chess%20Club?%31%39%39%39?%35?%33%31?%31%34?%35?%39?%31%32%33%34?%32?"
                                         "Bo%20Ek?none?%2D%31%31%32%39%31%36%35%31%37";

TEST_P(Routes, AnswerOrHandTheStoreTheirJob)
{
    TRateLimit limit(600);
    const TRouteCase& c = GetParam();
    const TRouted routed = Route({c.Method, c.Target, c.Accept, "10.0.0.1"}, limit, TRateLimit::TClock::now());
    if (c.Status == 0) {
        EXPECT_FALSE(std::holds_alternative<TResponse>(routed));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<TResponse>(routed));
    const TResponse& response = std::get<TResponse>(routed);
    EXPECT_EQ(response.Status, c.Status);
    EXPECT_EQ(response.Outcome, c.Outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Routes,
    testing::Values(TRouteCase{"Upload", "GET", KnownExample, "", 0, ""},
                    TRouteCase{"Page", "GET", Script + "5", "", 0, ""},
                    TRouteCase{"HeadOfAPage", "HEAD", Script + "5?Club", "", 0, ""},
                    TRouteCase{"Index", "GET", "/", "", 200, "page"},
                    TRouteCase{"EmptyRow", "GET",
                               Script + "5?Club?%30?%30?%30?%30?%30?%30?%30?%30?Missing?none?%30", "", 200, "empty"},
                    TRouteCase{"BadCheckValue", "GET", KnownExample + "%31", "", 400, "Bad check value"},
                    TRouteCase{"UploadByHead", "HEAD", KnownExample, "", 405, "Method not allowed"},
                    TRouteCase{"PostToThePage", "POST", Script + "5", "", 405, "Method not allowed"},
                    TRouteCase{"UnknownMethod", "BREW", "/", "", 405, "Method not allowed"},
                    TRouteCase{"OtherPath", "GET", "/cgi-bin/HighScore?5", "", 404, "No such page"},
                    TRouteCase{"ThreeFields", "GET", Script + "5?a?b", "", 400, "Wrong number of fields"},
                    TRouteCase{"ElevenColours", "GET", Script + "11", "application/json", 404, "Unknown colour count"},
                    TRouteCase{"BrokenOrganisation", "GET", Script + "5?%G1", "", 400, "Malformed organisation"}),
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
    const TPageJob page = std::get<TPageJob>(Route({"GET", Script + "5?Caf%E9", "Application/JSON", "::1"}, limit, now));
    EXPECT_EQ(page.Organisation, "Café");
    EXPECT_TRUE(page.Json);
    EXPECT_EQ(PageAnswer(page, std::nullopt).Status, 503);
    EXPECT_EQ(PageAnswer(page, std::vector<TRankedRow>{}).ContentType, "application/json");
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
    EXPECT_TRUE(std::holds_alternative<TPageJob>(Route({"GET", Script + "5", "", "10.1.1.1"}, limit, now)));
    const std::string emptyRow = Script + "5?Club?%30?%30?%30?%30?%30?%30?%30?%30?Missing?none?%30";
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(std::get<TResponse>(Route({"GET", emptyRow, "", "10.1.1.1"}, limit, now)).Outcome, "empty")
            << "a Transmit's unfilled rows are no uploads";
}

}
