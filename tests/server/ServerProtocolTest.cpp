#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/DatabaseAddress.h"
#include "server/Pages.h"
#include "server/Protocol.h"
#include "server/RateLimit.h"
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
    return ReadUpload(views, 2030);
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
    EXPECT_EQ(row.Organisation, QStringLiteral("Chess Club"));
    EXPECT_EQ(row.Name, QStringLiteral("Bo Ek"));
    EXPECT_EQ(row.Email, QStringLiteral("none"));
    EXPECT_EQ(row.Score, 1234);
    EXPECT_EQ(row.Level, 2);
    EXPECT_EQ(row.PlayedAt(), QStringLiteral("1999-05-31 14:05:09"));
    EXPECT_EQ(row.CheckValue, -112916517);
}

TEST(ReadUpload, TakesWhatTheGamesOwnEncodingSends)
{
    for (const int colours : {3, 7, 10}) {
        const TUploadReading reading = Read(GameFields(Row("Ann", 500 + colours, colours), colours, "Caf\xe9 \x80"));
        ASSERT_TRUE(std::holds_alternative<TScoreRow>(reading)) << Reason(reading);
        EXPECT_EQ(std::get<TScoreRow>(reading).Organisation, QString::fromUtf8("Café €"));
        EXPECT_EQ(std::get<TScoreRow>(reading).Email, QStringLiteral("bo@example.org"));
    }
}

TEST(ReadUpload, TakesMissingWithTheCheckValueOfTheEmptyStoredName)
{
    THighScoreEntry row = Row("", 800, 4);
    const TUploadReading reading = Read(GameFields(row, 4, "Club"));
    ASSERT_TRUE(std::holds_alternative<TScoreRow>(reading)) << Reason(reading);
    EXPECT_EQ(std::get<TScoreRow>(reading).Name, QStringLiteral("Missing"));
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
        TRefusalCase{"year 1989", [](auto& f) { f[2] = Encoded("1989"); }, "Bad date"},
        TRefusalCase{"year 2031", [](auto& f) { f[2] = Encoded("2031"); }, "Bad date"},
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
        TRefusalCase{"organisation of 256 bytes", [](auto& f) { f[1] = Encoded(std::string(256, 'x')); },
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

TEST(ReadUpload, TakesNamesAndAddressesUpToTheirLimits)
{
    THighScoreEntry row = Row(std::string(89, 'n').c_str(), 10, 3);
    std::memset(row.Email, 'e', 129);
    row.Email[129] = '\0';
    EXPECT_EQ(Reason(Read(GameFields(row, 3, std::string(255, 'o')))), "accepted");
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
    EXPECT_EQ(PageAddress(10, QString::fromUtf8("Café Noir")), "/cgi-brenmoor/HighScore?10?Caf%E9%20Noir");
    EXPECT_EQ(PageAddress(4, QStringLiteral("Why?")), "/cgi-brenmoor/HighScore?4?Why%3F");
}

TEST(Windows1252, GoesThereAndBackForEveryByte)
{
    std::string every;
    for (int byte = 1; byte < 256; ++byte)
        every.push_back(static_cast<char>(byte));
    EXPECT_EQ(ToWindows1252(FromWindows1252(every)), every);
    EXPECT_EQ(FromWindows1252("\x80\x9f\xe9"), QString::fromUtf8("€Ÿé"));
}

TEST(TablePage, EscapesEveryTextFromAnUpload)
{
    TRankedRow ranked;
    ranked.Rank = 1;
    ranked.Row.Name = QStringLiteral("<script>alert(\"x\")</script>");
    ranked.Row.Organisation = QStringLiteral("A&B <i>");
    ranked.Row.Email = QStringLiteral("secret@example.org");
    ranked.Row.Score = 10;
    ranked.Row.Level = 1;
    ranked.Row.Year = 2020;
    ranked.Row.Month = 1;
    ranked.Row.Day = 2;
    const QByteArray html = TablePage(5, std::nullopt, {ranked});
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<i>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"));
    EXPECT_TRUE(html.contains("A&amp;B &lt;i&gt;"));
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_FALSE(html.contains("secret"));
    EXPECT_FALSE(TableJson(5, std::nullopt, {ranked}).contains("secret"));
}

TEST(ServerOptions, ReadsTheCommandLine)
{
    QString error;
    const auto defaults = ReadServerOptions({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->Address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(defaults->Port, 8080);
    EXPECT_EQ(defaults->Database, QStringLiteral("blokkari-scores.sqlite"));
    EXPECT_EQ(defaults->UploadsPerMinute, 600);

    const auto given = ReadServerOptions({QStringLiteral("--listen"), QStringLiteral("[::1]:9000"),
                                          QStringLiteral("--database=postgresql://a@b/c"),
                                          QStringLiteral("--uploads-per-minute"), QStringLiteral("0"),
                                          QStringLiteral("--behind-proxy")},
                                         &error);
    ASSERT_TRUE(given) << error.toStdString();
    EXPECT_EQ(given->Address, QHostAddress(QStringLiteral("::1")));
    EXPECT_EQ(given->Port, 9000);
    EXPECT_EQ(given->Database, QStringLiteral("postgresql://a@b/c"));
    EXPECT_EQ(given->UploadsPerMinute, 0);
    EXPECT_TRUE(given->BehindProxy);
    EXPECT_TRUE(ReadServerOptions({QStringLiteral("--help")}, &error)->Help);

    for (const QStringList& wrong : {QStringList{QStringLiteral("--listen"), QStringLiteral("8080")},
                                     QStringList{QStringLiteral("--listen"), QStringLiteral("host.example:80")},
                                     QStringList{QStringLiteral("--listen"), QStringLiteral("1.2.3.4:70000")},
                                     QStringList{QStringLiteral("--listen")},
                                     QStringList{QStringLiteral("--uploads-per-minute"), QStringLiteral("-1")},
                                     QStringList{QStringLiteral("--verbose")}})
        EXPECT_FALSE(ReadServerOptions(wrong, &error)) << wrong.join(u' ').toStdString();
}

TEST(DatabaseAddress, ReadsFilesAndPostgresAddressesAndNeverShowsThePassword)
{
    const auto file = ReadDatabaseAddress(QStringLiteral("scores.sqlite"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Kind, TDatabaseAddress::SQLite);
    EXPECT_EQ(file->File, QStringLiteral("scores.sqlite"));

    qunsetenv("PGPASSWORD");
    const auto postgres = ReadDatabaseAddress(QStringLiteral("postgresql://ann:s%40cret@db.example.org:6543/scores"));
    ASSERT_TRUE(postgres);
    EXPECT_EQ(postgres->Kind, TDatabaseAddress::PostgreSQL);
    EXPECT_EQ(postgres->User, QStringLiteral("ann"));
    EXPECT_EQ(postgres->Password, QStringLiteral("s@cret"));
    EXPECT_EQ(postgres->Host, QStringLiteral("db.example.org"));
    EXPECT_EQ(postgres->Port, 6543);
    EXPECT_EQ(postgres->Database, QStringLiteral("scores"));
    EXPECT_EQ(postgres->Shown(), QStringLiteral("postgresql://ann@db.example.org:6543/scores"));

    qputenv("PGPASSWORD", "from-the-environment");
    const auto fromEnvironment = ReadDatabaseAddress(QStringLiteral("postgres://ann@db/scores"));
    qunsetenv("PGPASSWORD");
    ASSERT_TRUE(fromEnvironment);
    EXPECT_EQ(fromEnvironment->Password, QStringLiteral("from-the-environment"));
    EXPECT_EQ(fromEnvironment->Port, 5432);
    EXPECT_FALSE(fromEnvironment->Shown().contains(QStringLiteral("environment")));

    for (const char* wrong : {"", "postgresql://db/scores", "postgresql://ann@db/", "mysql://ann@db/x",
                              "postgresql://ann@db/scores?sslmode=require"})
        EXPECT_FALSE(ReadDatabaseAddress(QString::fromLatin1(wrong))) << wrong;
}

TEST(RateLimit, RefusesTheUploadAfterTheLimitAndRefillsOverAMinute)
{
    TRateLimit limit(3);
    const auto start = TRateLimit::TClock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limit.Take(QStringLiteral("10.0.0.1"), start));
    int retryAfter = 0;
    EXPECT_FALSE(limit.Take(QStringLiteral("10.0.0.1"), start, &retryAfter));
    EXPECT_EQ(retryAfter, 20);
    EXPECT_TRUE(limit.Take(QStringLiteral("10.0.0.2"), start)) << "each address has its own";
    EXPECT_TRUE(limit.Take(QStringLiteral("10.0.0.1"), start + std::chrono::seconds(20)));
    EXPECT_FALSE(limit.Take(QStringLiteral("10.0.0.1"), start + std::chrono::seconds(21)));
    TRateLimit none(0);
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(none.Take(QStringLiteral("x"), start));
}

}
