/*
 * Checks that a game is stored once, listed in order and answered correctly when the database
 * fails, locks, closes or disappears. Some tests call a TDatabase directly, others go through
 * TScoreStore, whose callbacks the helpers Added and Reading turn into futures; Answer waits for
 * those with a limit, so that a silent store fails a test and doesn't hang it. The fixture gives
 * each ScoreStore test a new database and a log shared with the store's threads, and Session opens
 * a second connection that plays the administrator or another writer. The tests after it each
 * concern one kind of database.
 */
#include "server/Database.h"
#include "server/ScoreStore.h"
#include "server/SqliteDatabase.h"
#include "support/Postgres.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <numeric>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

// The score store and its databases, each against a SQLite file and against
// a PostgreSQL of the tests' own.

void PrintTo(TAdded added, std::ostream* out)
{
    *out << (added == TAdded::Stored ? "Stored" : "AlreadyStored");
}

// GoogleTest finds PrintTo through the namespace of its argument's type, so this overload stands
// outside the unnamed namespace and the one for TBackend inside it.
void PrintTo(TUploadResult result, std::ostream* out)
{
    *out << (result == TUploadResult::Stored ? "Stored" : result == TUploadResult::AlreadyStored ? "AlreadyStored" : "Failed");
}

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

enum class TBackend { SQLite, PostgreSQL };

const char* BackendName(TBackend backend)
{
    return backend == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(TBackend backend, std::ostream* out)
{
    *out << BackendName(backend);
}

// Far longer than any answer takes on a loaded machine; only a broken store waits it out.
constexpr auto SafetyLimit = 30s;

// Two rows with the same name and score are the same game, since the other fields are constant. A
// test makes another game by changing one field of the copy it gets.
TScoreRow Row(const std::string& name, int score = 100)
{
    TScoreRow row;
    row.ColourCount = 5;
    row.Organisation = "Club";
    row.Name = name;
    row.Email = "ann@example.org";
    row.Score = score;
    row.Level = 3;
    row.Year = 2023;
    row.Month = 6;
    row.Day = 12;
    row.Hour = 9;
    row.Minute = 30;
    row.Second = 15;
    row.CheckValue = 1234;
    return row;
}

// The statement that stores the game as the server would, for a session of the test's own.
std::string GameStatement(const TScoreRow& row)
{
    // PlayedAt gives 2023-06-12 09:30:15; the first 16 characters, up to the minute, go into
    // played_at and the second into a column of its own. The texts are put between quotes
    // unescaped, so a row used here must have no single quote in them. Only the games table is
    // written.
    return "INSERT INTO games (colour_count, name, score, level, played_at, played_second, email, check_value,"
           " organisation, received_at) VALUES ("
        + std::to_string(row.ColourCount) + ", '" + row.Name + "', " + std::to_string(row.Score) + ", "
        + std::to_string(row.Level) + ", '" + row.PlayedAt().substr(0, 16) + "', " + std::to_string(row.Second) + ", '"
        + row.Email + "', " + std::to_string(row.CheckValue) + ", '" + row.Organisation + "', 'now')";
}

// The statement that stored a row in a database of schema version 1 or 2.
std::string ScoresStatement(const TScoreRow& row, const std::string& receivedAt)
{
    // Without a column list the nine values must follow the order of the old table's columns. Here
    // the time played keeps its seconds, and the caller chooses the time of arrival.
    return "INSERT INTO scores VALUES (" + std::to_string(row.ColourCount) + ", '" + row.Organisation + "', '"
        + row.Name + "', '" + row.Email + "', " + std::to_string(row.Score) + ", " + std::to_string(row.Level) + ", '"
        + row.PlayedAt() + "', " + std::to_string(row.CheckValue) + ", '" + receivedAt + "')";
}

TDatabaseAddress SqliteFile(const std::string& file)
{
    TDatabaseAddress address;
    address.File = file;
    return address;
}

// A connection of the test's own to a SQLite file.
class TSqliteSession {
public:
    explicit TSqliteSession(const std::string& file)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error and isn't made. SQLite hands out a
        // connection even when opening fails, and the destructor doesn't run after a throw in the
        // constructor, so it is closed here.
        if (sqlite3_open_v2(file.c_str(), &FConnection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(FConnection);
            throw std::runtime_error("SQLite: cannot open " + file);
        }
        // Lets a statement wait up to five seconds for the store's write lock, where it would
        // otherwise fail at once as busy.
        sqlite3_busy_timeout(FConnection, 5000);
    }
    ~TSqliteSession() { sqlite3_close(FConnection); }
    TSqliteSession(const TSqliteSession&) = delete;
    TSqliteSession& operator=(const TSqliteSession&) = delete;

    void Execute(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(FConnection, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied before it is freed; it may also be
            // null.
            const std::string text = error ? error : "";
            sqlite3_free(error);
            throw std::runtime_error("SQLite: " + sql + ": " + text);
        }
    }

private:
    sqlite3* FConnection = nullptr;
};

// The store's answer to an upload, once it comes.
std::future<TUploadResult> Added(TScoreStore& store, TScoreRow row)
{
    // The callback shares the promise because it can run after this function has returned, on a
    // thread of the store.
    auto promise = std::make_shared<std::promise<TUploadResult>>();
    std::future<TUploadResult> answer = promise->get_future();
    // A second answer would raise here.
    store.Add(std::move(row), [promise](TUploadResult result) { promise->set_value(result); });
    return answer;
}

template <class T>
T Answer(std::future<T>& answer)
{
    // Waits up to SafetyLimit and then throws, so a lost answer fails the test. get() empties the
    // future, so each one can be asked once.
    if (answer.wait_for(SafetyLimit) != std::future_status::ready)
        throw std::runtime_error("the store never answered");
    return answer.get();
}

TUploadResult Upload(TScoreStore& store, TScoreRow row)
{
    std::future<TUploadResult> answer = Added(store, std::move(row));
    return Answer(answer);
}

// An argument left out sets no filter: a query without a colour count covers all tables, one
// without organisation or player covers everyone.
TGameQuery Query(std::optional<int> colourCount, std::optional<std::string> organisation = std::nullopt,
                 std::optional<std::string> player = std::nullopt, int limit = 100)
{
    TGameQuery query;
    query.ColourCount = colourCount;
    query.Organisation = std::move(organisation);
    query.Player = std::move(player);
    query.Limit = limit;
    return query;
}

// The store's answer to a page's reading, once it comes.
std::future<std::optional<TPageLists>> Reading(TScoreStore& store, TPageRead read)
{
    auto promise = std::make_shared<std::promise<std::optional<TPageLists>>>();
    std::future<std::optional<TPageLists>> answer = promise->get_future();
    store.Read(std::move(read), [promise](std::optional<TPageLists> lists) { promise->set_value(std::move(lists)); });
    return answer;
}

// The query's games as the store reads them; nothing when it failed.
std::optional<std::vector<TRankedRow>> Page(TScoreStore& store, const TGameQuery& query)
{
    // The query is captured by value, so the callback doesn't depend on the caller's object.
    std::future<std::optional<TPageLists>> answer =
        Reading(store, [query](TDatabase& database) { return TPageLists{database.Games(query)}; });
    std::optional<TPageLists> lists = Answer(answer);
    if (!lists)
        return std::nullopt;
    return std::move(lists->front());
}

// The best games of table 5.
std::vector<TRankedRow> Table(TDatabase& database, int limit = 10)
{
    return database.Games(Query(5, std::nullopt, std::nullopt, limit));
}

// The query's games read in pages of the size, each after the last game of
// the one before, until a page comes short.
std::vector<TRankedRow> PageByPage(TDatabase& database, TGameQuery query, int size)
{
    query.Limit = size;
    std::vector<TRankedRow> games;
    // More pages than the games fill only when a cursor goes back.
    for (int page = 0; page < 20; ++page) {
        // A page shorter than size ends the loop: eleven games in threes come as 3, 3, 3 and 2.
        // Nine come as 3, 3, 3 and an empty page, so with a size of at least 1 back() is only
        // called on a full page. The cursor is made from the last game read, not from a count of
        // games.
        const std::vector<TRankedRow> read = database.Games(query);
        games.insert(games.end(), read.begin(), read.end());
        if (static_cast<int>(read.size()) < size)
            break;
        query.After = CursorAfter(read.back());
    }
    return games;
}

// What tells a test's games apart: their levels.
std::vector<int> Levels(const std::vector<TRankedRow>& rows)
{
    std::vector<int> levels;
    for (const TRankedRow& row : rows)
        levels.push_back(row.Row.Level);
    return levels;
}

// The ranks are the database's own, so they show whether the numbering goes on from one page to
// the next.
std::vector<int> Ranks(const std::vector<TRankedRow>& rows)
{
    std::vector<int> ranks;
    for (const TRankedRow& row : rows)
        ranks.push_back(row.Rank);
    return ranks;
}

std::vector<std::string> Organisations(const std::vector<TRankedRow>& rows)
{
    std::vector<std::string> organisations;
    for (const TRankedRow& row : rows)
        organisations.push_back(row.Row.Organisation);
    return organisations;
}

std::vector<std::string> Names(const std::vector<TRankedRow>& rows)
{
    std::vector<std::string> names;
    for (const TRankedRow& row : rows)
        names.push_back(row.Row.Name);
    return names;
}

std::string RaisedText(const std::function<void()>& open)
{
    // Only TStoreError is caught; another exception leaves the function and fails the test.
    try {
        open();
    } catch (const TStoreError& error) {
        return error.what();
    }
    return "nothing raised";
}

class ScoreStore : public testing::TestWithParam<TBackend> {
protected:
    // Set in the body and not in an initialiser, because NewAddress counts up FDatabases, which is
    // declared after Address and so initialised later.
    ScoreStore() { Address = NewAddress(); }

    // A new, empty database.
    TDatabaseAddress NewAddress()
    {
        // For SQLite this is just a path not used before; the file appears when the database is
        // opened. The number keeps the files apart when a test asks for several. PostgreSQL makes
        // each database on one shared server.
        if (GetParam() == TBackend::SQLite)
            return SqliteFile((Folder.Path() / ("scores-" + std::to_string(++FDatabases) + ".sqlite")).string());
        return TPostgres::Shared().Address(TPostgres::Shared().NewDatabase());
    }

    TScoreStore::TSettings Settings()
    {
        TScoreStore::TSettings settings;
        // The store's threads may call this, hence the lock, and the line is copied because a
        // string_view doesn't own its text. The store must not outlive the fixture; as a local of
        // the test body it is gone before.
        settings.Log = [this](std::string_view line) {
            const std::lock_guard lock(FLogMutex);
            FLog.emplace_back(line);
        };
        return settings;
    }

    bool Logged(const std::string& start, const std::string& words)
    {
        const std::lock_guard lock(FLogMutex);
        return std::any_of(FLog.begin(), FLog.end(), [&](const std::string& line) {
            return line.starts_with(start) && line.find(words) != std::string::npos;
        });
    }

    // A session of the test's own on the database (the store's unless told), as an administrator's.
    std::function<void(const std::string&)> Session() { return Session(Address); }

    std::function<void(const std::string&)> Session(const TDatabaseAddress& address)
    {
        // The returned function owns the connection. Session()(sql) therefore closes it after that
        // statement, while a test that keeps the function in a variable can hold a transaction
        // open from BEGIN to its end.
        if (GetParam() == TBackend::SQLite) {
            auto session = std::make_shared<TSqliteSession>(address.File);
            return [session](const std::string& sql) { session->Execute(sql); };
        }
        auto session = std::make_shared<TPostgresSession>(TPostgres::Shared(), address.Database);
        return [session](const std::string& sql) { session->Execute(sql); };
    }

    // The database's file or the database itself removed under its connections.
    void RemoveTheDatabase()
    {
        // An open connection doesn't stop a SQLite file from being removed. PostgreSQL refuses to
        // drop a database in use, so FORCE ends its sessions, and the statement runs from the
        // database postgres, as none can drop itself.
        if (GetParam() == TBackend::SQLite)
            std::filesystem::remove(Address.File);
        else
            TPostgres::Shared().Execute("postgres", "DROP DATABASE " + Address.Database + " WITH (FORCE)");
    }

    // A transaction that keeps the store's from writing until it ends.
    std::string LockStatement() const
    {
        // IMMEDIATE takes SQLite's write lock right away, where a plain BEGIN would wait for the
        // first write. On PostgreSQL the table lock needs games to exist already.
        return GetParam() == TBackend::SQLite ? "BEGIN IMMEDIATE" : "BEGIN; LOCK TABLE games IN ACCESS EXCLUSIVE MODE";
    }

    // Inserting a row of the name fails, with the text "refused".
    void RefuseTheName(const std::string& name)
    {
        // The trigger is part of the database and stays after this session closes, so it also
        // meets connections that were opened before. Its text is what the error raised by AddAll
        // ends with.
        if (GetParam() == TBackend::SQLite)
            Session()("CREATE TRIGGER refuse BEFORE INSERT ON games WHEN NEW.name = '" + name
                      + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        else
            Session()("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.name = '" + name
                      + "' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
                        " CREATE TRIGGER refuse BEFORE INSERT ON games FOR EACH ROW EXECUTE FUNCTION refuse()");
    }

    // Every insert fails: SQLite by a trigger, PostgreSQL by a database whose
    // transactions are read-only (for the sessions begun after this).
    void MakeReadOnly()
    {
        // Both ways give an error text with the word read-only in it, which is what the test looks
        // for in the log. Reading still works in either.
        if (GetParam() == TBackend::SQLite)
            Session()("CREATE TRIGGER read_only BEFORE INSERT ON games "
                      "BEGIN SELECT RAISE(ABORT, 'the database is read-only'); END");
        else
            PostgresSessionsEnded("ALTER DATABASE " + Address.Database + " SET default_transaction_read_only = on");
    }

    void MakeWritable()
    {
        // The PostgreSQL statement can run although the store's database is read-only, because it
        // is sent from the database postgres.
        if (GetParam() == TBackend::SQLite)
            Session()("DROP TRIGGER read_only");
        else
            PostgresSessionsEnded("ALTER DATABASE " + Address.Database + " RESET default_transaction_read_only");
    }

    void PostgresSessionsEnded(const std::string& statement)
    {
        // The setting comes first: it applies to sessions begun after it, so ending them earlier
        // would let the store reconnect with the old one.
        TPostgres::Shared().Execute("postgres", statement);
        TPostgres::Shared().Execute("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '"
                                                    + Address.Database + "' AND pid <> pg_backend_pid()");
    }

    TempFolder Folder;
    TDatabaseAddress Address;

private:
    int FDatabases = 0;
    std::mutex FLogMutex;
    std::vector<std::string> FLog;
};

TEST_P(ScoreStore, StoresARowOnceAndAnswersItsDuplicatesAlreadyStored)
{
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    // The answers stand in the order of the rows. The second Ann meets a row of its own, still
    // uncommitted transaction.
    EXPECT_EQ(database->AddAll({Row("Ann"), Row("Bo"), Row("Ann")}),
              (std::vector{TAdded::Stored, TAdded::Stored, TAdded::AlreadyStored}))
        << "a duplicate in the same transaction";
    EXPECT_EQ(database->AddAll({Row("Bo"), Row("Cy")}), (std::vector{TAdded::AlreadyStored, TAdded::Stored}))
        << "a duplicate of a committed row";
    EXPECT_EQ(Names(Table(*database)), (std::vector<std::string>{"Ann", "Bo", "Cy"}));
}

TEST_P(ScoreStore, StoresNothingOfATransactionWithARowThatFails)
{
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    RefuseTheName("Bad");
    // A good row before the bad one and another after it show that neither is kept. Storing Good
    // afterwards would answer AlreadyStored if it had been.
    EXPECT_EQ(RaisedText([&] { database->AddAll({Row("Good"), Row("Bad"), Row("Also good")}); }),
              "Cannot store the rows: refused");
    EXPECT_TRUE(Table(*database).empty());
    EXPECT_EQ(database->AddAll({Row("Good")}), std::vector{TAdded::Stored}) << "the connection goes on";
}

TEST_P(ScoreStore, TellsGamesApartByColourCountNameScoreLevelAndTimeToTheMinute)
{
    struct TCase {
        const char* Field;
        std::function<void(TScoreRow&)> Change;
        TAdded Expected;
    };
    // Nine changes make a new game and four don't. Each starts from a fresh Row("Ann"), so it
    // differs from the first game in one field alone.
    const TCase cases[] = {
        {"colour count", [](TScoreRow& row) { row.ColourCount = 6; }, TAdded::Stored},
        {"name", [](TScoreRow& row) { row.Name = "Bo"; }, TAdded::Stored},
        {"score", [](TScoreRow& row) { row.Score = 101; }, TAdded::Stored},
        {"level", [](TScoreRow& row) { row.Level = 4; }, TAdded::Stored},
        {"year", [](TScoreRow& row) { row.Year = 2022; }, TAdded::Stored},
        {"month", [](TScoreRow& row) { row.Month = 7; }, TAdded::Stored},
        {"day", [](TScoreRow& row) { row.Day = 13; }, TAdded::Stored},
        {"hour", [](TScoreRow& row) { row.Hour = 10; }, TAdded::Stored},
        {"minute", [](TScoreRow& row) { row.Minute = 31; }, TAdded::Stored},
        {"organisation", [](TScoreRow& row) { row.Organisation = "Other Club"; }, TAdded::AlreadyStored},
        {"e-mail address", [](TScoreRow& row) { row.Email = "bo@example.org"; }, TAdded::AlreadyStored},
        {"second", [](TScoreRow& row) { row.Second = 16; }, TAdded::AlreadyStored},
        {"check value", [](TScoreRow& row) { row.CheckValue = 4321; }, TAdded::AlreadyStored},
    };
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    ASSERT_EQ(database->AddAll({Row("Ann")}), std::vector{TAdded::Stored});
    std::size_t games = 1;
    for (const TCase& tested : cases) {
        TScoreRow row = Row("Ann");
        tested.Change(row);
        EXPECT_EQ(database->AddAll({row}), std::vector{tested.Expected}) << "another " << tested.Field;
        // Adds 1 for a stored row; with the first game this ends at 10.
        games += tested.Expected == TAdded::Stored;
    }
    EXPECT_EQ(database->Games(Query(std::nullopt)).size(), games);
}

TEST_P(ScoreStore, KeepsAGameOnceAndListsItUnderEveryOrganisationItCameUnder)
{
    struct TCase {
        const char* How;
        std::vector<std::vector<TScoreRow>> Transactions;
    };
    // The same game from another organisation, with another e-mail address and second.
    const auto again = [](TScoreRow row) {
        row.Organisation = "Other Club";
        row.Email = "ann@other.example.org";
        row.Second = 59;
        return row;
    };
    const TCase cases[] = {
        {"in two transactions", {{Row("Ann")}, {again(Row("Ann")), Row("Ann")}}},
        {"in one transaction", {{Row("Bo"), again(Row("Bo")), Row("Bo")}}},
    };
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    for (const TCase& tested : cases) {
        SCOPED_TRACE(tested.How);
        // Each case has its own player, because both share one database.
        const std::string player = tested.Transactions.front().front().Name;
        std::vector<TAdded> added;
        // The answers of all transactions go into one list, so both cases must give the same
        // three, wherever the transactions are cut.
        for (const std::vector<TScoreRow>& rows : tested.Transactions)
            for (const TAdded one : database->AddAll(rows))
                added.push_back(one);
        EXPECT_EQ(added, (std::vector{TAdded::Stored, TAdded::AlreadyStored, TAdded::AlreadyStored}));

        const std::vector<TRankedRow> table = database->Games(Query(5, std::nullopt, player));
        ASSERT_EQ(table.size(), 1u) << "stored once";
        EXPECT_EQ(table.front().Row.Organisation, "Club") << "the first upload's";
        EXPECT_EQ(table.front().Row.Second, 15) << "the first upload's";
        for (const std::string organisation : {"Club", "Other Club"}) {
            // Filtered by organisation, the game shows that organisation, but its second stays
            // that of the first upload: 15, not 59.
            const std::vector<TRankedRow> listed = database->Games(Query(5, organisation, player));
            EXPECT_EQ(Organisations(listed), std::vector{organisation}) << "once, under the page's organisation";
            EXPECT_EQ(listed.at(0).Row.Second, 15) << "the stored game";
        }
    }
}

TEST_P(ScoreStore, KeepsTextsOfEveryKindOfCharacterAsTheyCame)
{
    // Quotes, backslashes, commas, braces and the word NULL have a meaning in SQL or in
    // PostgreSQL's array texts; here they must stay plain text, as must the empty name and the
    // spaces at the ends.
    const char* const texts[] = {
        "Ann \"Ace\" O'Neil", "back\\slash", "comma, {braces}", "NULL", "", "Caf\u00e9 No\u00ebl \u263a", " spaced \t ",
    };
    std::vector<TScoreRow> rows;
    for (const char* text : texts) {
        TScoreRow row = Row(text);
        row.Organisation = std::string("Club ") + text;
        rows.push_back(row);
    }
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    EXPECT_EQ(database->AddAll(rows), std::vector<TAdded>(rows.size(), TAdded::Stored));
    EXPECT_EQ(database->AddAll(rows), std::vector<TAdded>(rows.size(), TAdded::AlreadyStored));
    for (const TScoreRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::vector<TRankedRow> games = database->Games(Query(5, row.Organisation, row.Name));
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games.front().Row.Name, row.Name);
        EXPECT_EQ(games.front().Row.Organisation, row.Organisation);
    }
}

TEST_P(ScoreStore, PagesEveryListByACursorWithRanksGoingOn)
{
    // Eleven games, told apart by their levels but for two that differ in
    // their colour count alone: ties in score, in time to the minute and in
    // name; four of them uploaded again under another organisation.
    struct TGame {
        const char* Name;
        int Score;
        int Level;
        int ColourCount = 5;
        int Hour = 12;
        int Second = 0;
        const char* Organisation = "Club";
        const char* AlsoUnder = nullptr;
    };
    const TGame games[] = {
        {"Ann", 300, 2, 5, 12, 59}, {"Ann", 300, 1, 5, 12, 0, "Club", "Other Club"}, {"Bo", 300, 3},
        {"Ann", 300, 4, 5, 13}, {"Cy", 500, 5}, {"Di", 100, 6}, {"Ann", 100, 7},
        {"Ed", 300, 8, 6, 12, 0, "Club", "Other Club"}, {"Fay", 100, 9, 5, 12, 0, "Other Club", "Club"},
        {"Gus", 700, 10, 6, 12, 0, "Other Club"}, {"Ed", 300, 8, 5, 12, 0, "Club", "Other Club"},
    };
    struct TCase {
        const char* List;
        TGameQuery Query;
        std::vector<int> Levels;
    };
    // The first list, read by level: 700 and 500 points, then the games of 300 at 12:00 by name
    // (Ann 1 and 2, Bo 3, Ed 8 twice), Ann's 4 an hour later, and those of 100 by name (Ann 7, Di
    // 6, Fay 9). The other lists are this one with games left out.
    const TCase cases[] = {
        {"every colour count", Query(std::nullopt), {10, 5, 1, 2, 3, 8, 8, 4, 7, 6, 9}},
        {"table 5", Query(5), {5, 1, 2, 3, 8, 4, 7, 6, 9}},
        {"an organisation's table", Query(5, "Club"), {5, 1, 2, 3, 8, 4, 7, 6, 9}},
        {"an organisation's of every colour count", Query(std::nullopt, "Club"), {5, 1, 2, 3, 8, 8, 4, 7, 6, 9}},
        {"another organisation's table", Query(5, "Other Club"), {1, 8, 9}},
        {"another organisation's of every colour count", Query(std::nullopt, "Other Club"), {10, 1, 8, 8, 9}},
        {"a player's of every colour count", Query(std::nullopt, std::nullopt, "Ann"), {1, 2, 4, 7}},
        {"a player's of every colour count, two games a colour count apart", Query(std::nullopt, std::nullopt, "Ed"),
         {8, 8}},
        {"a player's table", Query(5, std::nullopt, "Ann"), {1, 2, 4, 7}},
        {"a player's in the organisation of the games", Query(5, "Club", "Ann"), {1, 2, 4, 7}},
        {"a player's in an organisation a game came under again", Query(std::nullopt, "Other Club", "Ann"), {1}},
        {"a player's in an organisation of a game of theirs alone", Query(std::nullopt, "Club", "Fay"), {9}},
        {"nobody's", Query(6, std::nullopt, "Ann"), {}},
    };
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    for (const TGame& game : games) {
        TScoreRow row = Row(game.Name, game.Score);
        row.Level = game.Level;
        row.ColourCount = game.ColourCount;
        row.Hour = game.Hour;
        row.Minute = 0;
        row.Second = game.Second;
        row.Organisation = game.Organisation;
        ASSERT_EQ(database->AddAll({row}), std::vector{TAdded::Stored});
        // The second upload adds an organisation to the game and answers AlreadyStored, so the
        // number of games stays eleven.
        if (game.AlsoUnder) {
            row.Organisation = game.AlsoUnder;
            ASSERT_EQ(database->AddAll({row}), std::vector{TAdded::AlreadyStored});
        }
    }
    for (const TCase& tested : cases) {
        SCOPED_TRACE(tested.List);
        std::vector<int> ranks(tested.Levels.size());
        // Ranks run 1, 2, 3 and on through the pages: the second page of three must start at 4.
        std::iota(ranks.begin(), ranks.end(), 1);
        const std::vector<TRankedRow> whole = database->Games(tested.Query);
        EXPECT_EQ(Levels(whole), tested.Levels) << "in one page";
        const std::vector<TRankedRow> paged = PageByPage(*database, tested.Query, 3);
        EXPECT_EQ(Levels(paged), tested.Levels) << "in pages of 3";
        EXPECT_EQ(Ranks(paged), ranks);
        if (tested.Query.Organisation) {
            EXPECT_EQ(Organisations(paged), std::vector(paged.size(), *tested.Query.Organisation))
                << "shown under the list's organisation";
        }
    }
    std::vector<int> colourCounts;
    // Both of Ed's games have level 8, so only the colour count tells them apart. In pages of one
    // the cursor stands between them, which works only if it takes the colour count into account.
    for (const TRankedRow& game : PageByPage(*database, Query(std::nullopt, "Other Club", "Ed"), 1))
        colourCounts.push_back(game.Row.ColourCount);
    EXPECT_EQ(colourCounts, (std::vector{5, 6})) << "of games alike but for their colour count, the fewer colours first";
}

TEST_P(ScoreStore, ListsTheLatestGamesFirstByTheArrivalOfTheirFirstUpload)
{
    TScoreRow first = Row("First");
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    ASSERT_EQ(database->AddAll({first}), std::vector{TAdded::Stored});
    // Two rows of one transaction still have an order of arrival, that of the list: Third counts
    // as later than Second.
    ASSERT_EQ(database->AddAll({Row("Second"), Row("Third")}), (std::vector{TAdded::Stored, TAdded::Stored}));
    // This upload is the last to arrive, but the game keeps its first place in time.
    first.Organisation = "Other Club";
    ASSERT_EQ(database->AddAll({first}), std::vector{TAdded::AlreadyStored});

    EXPECT_EQ(Names(database->Latest(2)), (std::vector<std::string>{"Third", "Second"}))
        << "a game that came again under another organisation is no later for it";
    const std::vector<TRankedRow> latest = database->Latest(10);
    EXPECT_EQ(Names(latest), (std::vector<std::string>{"Third", "Second", "First"}));
    EXPECT_EQ(Ranks(latest), (std::vector{1, 2, 3}));
    EXPECT_EQ(latest.back().Row.Organisation, "Club");
}

TEST_P(ScoreStore, PagesTheHigherScoreFirstThenTheEarlierDateThenTheName)
{
    TScoreRow later = Row("Ann", 300);
    later.Day = 13;
    TScoreRow other = Row("Di", 900);
    other.Organisation = "Other Club";
    TScoreRow fewerColours = Row("Ed", 999);
    fewerColours.ColourCount = 4;
    TScoreStore store(Address, Settings());
    for (const TScoreRow& row : {later, Row("Cy", 300), Row("Bo", 300), Row("Al", 100), other, fewerColours})
        ASSERT_EQ(Upload(store, row), TUploadResult::Stored);

    const std::optional<std::vector<TRankedRow>> all = Page(store, Query(5));
    ASSERT_TRUE(all);
    // Di leads with 900. Of the three with 300, Bo and Cy played on the 12th and go by name, and
    // Ann on the 13th comes after them. Ed has the highest score but four colours, so he isn't in
    // table 5.
    EXPECT_EQ(Names(*all), (std::vector<std::string>{"Di", "Bo", "Cy", "Ann", "Al"}));
    const TRankedRow& second = all->at(1);
    EXPECT_EQ(second.Rank, 2);
    EXPECT_EQ(second.Row.ColourCount, 5);
    EXPECT_EQ(second.Row.Organisation, "Club");
    EXPECT_EQ(second.Row.Score, 300);
    EXPECT_EQ(second.Row.Level, 3);
    EXPECT_EQ(second.Row.PlayedAt(), "2023-06-12 09:30:15");
    EXPECT_EQ(all->back().Rank, 5);

    const std::optional<std::vector<TRankedRow>> club = Page(store, Query(5, "Club", std::nullopt, 3));
    ASSERT_TRUE(club);
    EXPECT_EQ(Names(*club), (std::vector<std::string>{"Bo", "Cy", "Ann"})) << "the organisation's, up to the limit";
}

TEST_P(ScoreStore, UpgradesAnOlderSchemaToOneGameARowLinkedToEveryOrganisation)
{
    // Uploads of an older schema, stored in another order than they arrived:
    // one game three times (the first to arrive under "Other Club", with
    // another e-mail address and second), and another game.
    TScoreRow club = Row("Ann");
    TScoreRow clubAgain = Row("Ann");
    clubAgain.Email = "ann@new.example.org";
    TScoreRow firstArrived = Row("Ann");
    firstArrived.Organisation = "Other Club";
    firstArrived.Email = "ann@other.example.org";
    firstArrived.Second = 5;
    // The times decide, not the order of storing: the third row arrived on the 1st, so its
    // organisation and its second, 5, must be the ones kept.
    const std::pair<TScoreRow, const char*> uploads[] = {
        {club, "2023-01-02T00:00:00.000Z"},
        {clubAgain, "2023-01-03T00:00:00.000Z"},
        {firstArrived, "2023-01-01T00:00:00.000Z"},
        {Row("Yo", 200), "2023-01-04T00:00:00.000Z"},
    };
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        const TDatabaseAddress address = NewAddress();
        // Opens the database at an old version to create that schema; the connection closes at the
        // end of the statement, before the rows go in.
        ASSERT_EQ(OpenDatabase(address, version)->SchemaVersion(), version);
        const auto session = Session(address);
        for (const auto& [row, receivedAt] : uploads)
            session(ScoresStatement(row, receivedAt));

        // Opened without a version, the database is brought up to the current one. The three
        // uploads of Ann become one game that is listed under both clubs.
        const std::unique_ptr<TDatabase> upgraded = OpenDatabase(address);
        EXPECT_EQ(upgraded->SchemaVersion(), CurrentSchemaVersion);
        const std::vector<TRankedRow> table = Table(*upgraded);
        EXPECT_EQ(Names(table), (std::vector<std::string>{"Yo", "Ann"}));
        EXPECT_EQ(Organisations(table), (std::vector<std::string>{"Club", "Other Club"})) << "the first to arrive";
        EXPECT_EQ(table.at(1).Row.Second, 5);
        EXPECT_EQ(Names(upgraded->Games(Query(5, "Club"))), (std::vector<std::string>{"Yo", "Ann"}));
        EXPECT_EQ(Names(upgraded->Games(Query(5, "Other Club"))), std::vector<std::string>{"Ann"});
        EXPECT_EQ(Names(upgraded->Latest(10)), (std::vector<std::string>{"Yo", "Ann"})) << "in the order they arrived";
        // An upgraded game must still be recognised when it is sent again under a new
        // organisation.
        TScoreRow third = club;
        third.Organisation = "Third Club";
        EXPECT_EQ(upgraded->AddAll({third, Row("New")}), (std::vector{TAdded::AlreadyStored, TAdded::Stored}));
        EXPECT_THROW(session("SELECT 1 FROM scores"), std::runtime_error) << "the old table is gone";
    }
}

TEST_P(ScoreStore, RefusesANewerSchemaWithItsVersion)
{
    OpenDatabase(Address);
    Session()("UPDATE schema_version SET version = 99");
    // The 3 is written out here, so a newer schema version needs this text changed.
    const std::string refusal = "The database has schema version 99; this server knows up to 3";
    EXPECT_EQ(RaisedText([this] { OpenDatabase(Address); }), refusal);
    EXPECT_EQ(RaisedText([this] { TScoreStore store(Address, Settings()); }), refusal);
}

// Servers on PostgreSQL, or a server and its backup on SQLite.
TEST_P(ScoreStore, ConnectionsOpeningTogetherAgreeOnTheSchemaAndStoreAGameOnce)
{
    constexpr int servers = 4;
    std::latch start(servers);
    std::mutex mutex;
    std::vector<std::string> outcomes;
    std::vector<std::thread> threads;
    for (int i = 0; i < servers; ++i)
        threads.emplace_back([&] {
            std::string outcome;
            // The latch lets no thread open the database before all four are ready, so they meet
            // while the schema is still missing.
            start.arrive_and_wait();
            try {
                const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
                outcome = database->AddAll({Row("Both")}) == std::vector{TAdded::Stored} ? "stored" : "not stored";
            } catch (const TStoreError& error) {
                outcome = error.what();
            }
            // The assertions wait until the threads are joined; each thread only leaves a word or
            // the text of its error.
            const std::lock_guard lock(mutex);
            outcomes.push_back(outcome);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"not stored", "not stored", "not stored", "stored"}));
    EXPECT_EQ(OpenDatabase(Address)->SchemaVersion(), CurrentSchemaVersion);
}

TEST_P(ScoreStore, AnswersAFailedCommitFailedAndGoesOnOnceTheFailureIsGone)
{
    TScoreStore store(Address, Settings());
    ASSERT_EQ(Upload(store, Row("Before")), TUploadResult::Stored);
    MakeReadOnly();
    // PostgreSQL: the store meets the refusal once it has opened its cut connection anew.
    const auto until = TClock::now() + SafetyLimit;
    // While its connection is cut, the store fails an upload for another reason, so the loop goes
    // on until the refusal itself is in the log. Each try on the way must fail too.
    while (!Logged("database error: Cannot store the rows: ", "read-only") && TClock::now() < until) {
        ASSERT_EQ(Upload(store, Row("Refused")), TUploadResult::Failed);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(Logged("database error: Cannot store the rows: ", "read-only"));
    EXPECT_TRUE(Page(store, Query(5))) << "the pages are still read (PostgreSQL: on connections opened anew)";

    MakeWritable();
    // The same row is tried again until the connections are back. Stored, not AlreadyStored, is
    // the proof that no earlier try left it behind. Both loops share one time limit.
    TUploadResult again;
    while ((again = Upload(store, Row("Refused"))) == TUploadResult::Failed && TClock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(again, TUploadResult::Stored) << "nothing of the failed commits was kept";
}

TEST_P(ScoreStore, AnswersADuplicateOfAnUncommittedRowOnceTheOtherTransactionEnds)
{
    struct TCase {
        const char* End;
        TUploadResult Expected;
    };
    TScoreStore store(Address, Settings());
    ASSERT_EQ(Upload(store, Row("First")), TUploadResult::Stored) << "the table exists";
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    for (const TCase& tested : {TCase{"COMMIT", TUploadResult::AlreadyStored}, TCase{"ROLLBACK", TUploadResult::Stored}}) {
        SCOPED_TRACE(tested.End);
        const TScoreRow row = Row(std::string("Other ") + tested.End);
        // The store gets the same game under another organisation, so it must wait to learn
        // whether it is a duplicate: after COMMIT it is, after ROLLBACK the game is the store's to
        // add.
        TScoreRow underAnother = row;
        underAnother.Organisation = "Other Club";
        const auto other = Session();
        other("BEGIN");
        other(GameStatement(row));
        std::future<TUploadResult> answer = Added(store, underAnother);
        // A time-out is what is wanted here: the store may not answer while the other transaction
        // is open.
        EXPECT_EQ(answer.wait_for(300ms), std::future_status::timeout) << "answered before the other transaction ended";
        other(tested.End);
        EXPECT_EQ(Answer(answer), tested.Expected);
        EXPECT_EQ(database->Games(Query(5, std::nullopt, row.Name)).size(), 1u) << "stored once";
        // After COMMIT too the store has to add the listing under Other Club, as the other session
        // wrote only to games.
        EXPECT_EQ(Organisations(database->Games(Query(5, "Other Club", row.Name))), std::vector<std::string>{"Other Club"})
            << "listed under the organisation it came under";
    }
}

TEST_P(ScoreStore, AnswersAnUploadQueuedBehindAStuckCommitFailedAfterTheCommitTimeout)
{
    TScoreStore::TSettings settings = Settings();
    settings.CommitTimeout = 1s;
    TScoreStore store(Address, settings);
    ASSERT_EQ(Upload(store, Row("First")), TUploadResult::Stored) << "the table exists";
    const auto other = Session();
    other(LockStatement());
    // Every writer takes one into its transaction (SQLite has one, PostgreSQL two).
    std::vector<std::future<TUploadResult>> stuck;
    for (int writer = 0; writer < (GetParam() == TBackend::SQLite ? 1 : 2); ++writer) {
        stuck.push_back(Added(store, Row("Stuck " + std::to_string(writer))));
        // The pause gives a writer time to take the row into its transaction, so that the next row
        // goes to another writer and not into the same commit.
        std::this_thread::sleep_for(300ms);
    }
    const auto queued = TClock::now();
    // No writer is free now, so this one stays in the queue for 1.5 s, past its limit of 1 s. The
    // rows already taken aren't held to that limit: they wait for the lock and are stored.
    std::future<TUploadResult> late = Added(store, Row("Late"));
    // Past the commit time-out, within the database's own time-out for a lock.
    std::this_thread::sleep_for(1500ms);
    other("COMMIT");
    for (std::future<TUploadResult>& taken : stuck)
        EXPECT_EQ(Answer(taken), TUploadResult::Stored);
    EXPECT_EQ(Answer(late), TUploadResult::Failed);
    EXPECT_GE(TClock::now() - queued, settings.CommitTimeout);
    // Stored and not AlreadyStored: a row answered Failed was left out for good, not committed
    // late.
    EXPECT_EQ(Upload(store, Row("Late")), TUploadResult::Stored) << "the late one was not stored";
}

TEST_P(ScoreStore, AnswersEveryUploadOnceWhenManyArriveTogether)
{
    constexpr int clients = 8;
    constexpr int rowsEach = 25;
    TScoreStore store(Address, Settings());
    // Sized beforehand, so that each thread writes to elements of its own and needs no lock.
    std::vector<std::future<TUploadResult>> answers(clients * rowsEach);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client)
        threads.emplace_back([&, client] {
            // Two clients send each row, one of them from the last: writers
            // that meet each other's new rows in either order wait on none in a circle.
            for (int sent = 0; sent < rowsEach; ++sent) {
                // Client 3 counts i from 24 down to 0 and client 2 from 0 up; both use score 3 / 2
                // = 1, so they send the same 25 games. Clients of another pair have another score
                // and so other games.
                const int i = client % 2 ? rowsEach - 1 - sent : sent;
                answers[client * rowsEach + i] = Added(store, Row("Row " + std::to_string(i), client / 2));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    int stored = 0;
    for (std::future<TUploadResult>& answer : answers) {
        const TUploadResult result = Answer(answer);
        EXPECT_NE(result, TUploadResult::Failed);
        stored += result == TUploadResult::Stored;
    }
    // Of 200 uploads 4 * 25 = 100 are new games; the other half must be answered AlreadyStored.
    EXPECT_EQ(stored, clients / 2 * rowsEach);
}

TEST_P(ScoreStore, CommitsWhatIsQueuedWhenClosedAndAnswersLaterCallsFailedAtOnce)
{
    TScoreStore store(Address, Settings());
    std::vector<std::future<TUploadResult>> answers;
    for (int i = 0; i < 50; ++i)
        answers.push_back(Added(store, Row("Row " + std::to_string(i))));
    // Close returns only when the queue is committed and answered, so the futures must be ready
    // without waiting.
    store.Close();
    for (std::future<TUploadResult>& answer : answers) {
        ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
        EXPECT_EQ(answer.get(), TUploadResult::Stored);
    }
    // A closed store answers within the call itself, without a commit.
    std::future<TUploadResult> after = Added(store, Row("After"));
    ASSERT_EQ(after.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(after.get(), TUploadResult::Failed);
    EXPECT_FALSE(Page(store, Query(5)));
    EXPECT_EQ(Table(*OpenDatabase(Address), 100).size(), 50u);
}

TEST_P(ScoreStore, ReadsAPagesListsOnOneConnectionAndNothingWhenTheReadingFails)
{
    TScoreRow other = Row("Bo");
    other.ColourCount = 6;
    TScoreStore store(Address, Settings());
    ASSERT_EQ(Upload(store, Row("Ann")), TUploadResult::Stored);
    ASSERT_EQ(Upload(store, other), TUploadResult::Stored);
    // Both lists come from one callback and so from one connection. Bo's game has six colours: it
    // is missing from table 5 but is the latest.
    std::future<std::optional<TPageLists>> lists =
        Reading(store, [](TDatabase& database) { return TPageLists{Table(database), database.Latest(1)}; });
    const std::optional<TPageLists> read1 = Answer(lists);
    ASSERT_TRUE(read1);
    ASSERT_EQ(read1->size(), 2u);
    EXPECT_EQ(Names(read1->at(0)), std::vector<std::string>{"Ann"});
    EXPECT_EQ(Names(read1->at(1)), std::vector<std::string>{"Bo"});

    // A TStoreError thrown by the reading doesn't reach the caller; it becomes an empty answer and
    // a line in the log.
    std::future<std::optional<TPageLists>> failed =
        Reading(store, [](TDatabase&) -> TPageLists { throw TStoreError("Cannot read the table: it fell over"); });
    EXPECT_FALSE(Answer(failed));
    EXPECT_TRUE(Logged("database error: Cannot read the table: it fell over", ""));

    store.Close();
    std::future<std::optional<TPageLists>> closed =
        Reading(store, [](TDatabase& database) { return TPageLists{Table(database)}; });
    ASSERT_EQ(closed.wait_for(0s), std::future_status::ready) << "answered at once";
    EXPECT_FALSE(closed.get());
}

TEST_P(ScoreStore, ChecksThatTheDatabaseAnswersAndRaisesOnceItIsGone)
{
    const std::unique_ptr<TDatabase> database = OpenDatabase(Address);
    EXPECT_NO_THROW(database->Check());
    // An open SQLite connection can go on reading a removed file, so Check must notice that the
    // path is gone.
    RemoveTheDatabase();
    EXPECT_THROW(database->Check(), TStoreError);
}

// Runs each ScoreStore test once for each backend and ends the test's name with the backend's,
// where GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ScoreStore, testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return BackendName(info.param); });

TEST(ScoreStoreOnSqlite, RefusesEveryUploadOnceItsFileIsDeletedOrReplaced)
{
    struct TCase {
        const char* Change;
        std::function<void(const std::string& file)> Apply;
    };
    const TCase cases[] = {
        {"deleted", [](const std::string& file) { std::filesystem::remove(file); }},
        {"replaced",
         [](const std::string& file) {
             // Made as a complete database under another name and then renamed over the first, so
             // the path holds a valid file that isn't the one the store has open.
             OpenDatabase(SqliteFile(file + ".new"));
             std::filesystem::rename(file + ".new", file);
         }},
    };
    for (const TCase& tested : cases) {
        SCOPED_TRACE(tested.Change);
        TempFolder folder;
        const std::string file = (folder.Path() / "scores.sqlite").string();
        // Declared before the store, which may write to them until it is destroyed.
        std::mutex mutex;
        std::vector<std::string> log;
        TScoreStore store(SqliteFile(file), {.Log = [&](std::string_view line) {
                              const std::lock_guard lock(mutex);
                              log.emplace_back(line);
                          }});
        ASSERT_EQ(Upload(store, Row("Before")), TUploadResult::Stored);
        tested.Apply(file);
        EXPECT_EQ(Upload(store, Row("Lost")), TUploadResult::Failed) << "committed to a file no restart finds";
        // A new database at the path, without the old one's logs.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file + suffix);
        OpenDatabase(SqliteFile(file));
        EXPECT_EQ(Upload(store, Row("After")), TUploadResult::Failed) << "also with a database at the path again";
        const std::lock_guard lock(mutex);
        EXPECT_EQ(log, std::vector<std::string>(2, "database error: The database file " + file
                                                       + " was deleted or replaced; uploads are refused until a restart"));
    }
}

TEST(ScoreStoreOnSqlite, MakesItsFileAndItsLogsTheOwnersAloneWhateverTheUmask)
{
    for (const mode_t umask : {mode_t{022}, mode_t{0}}) {
        SCOPED_TRACE(umask);
        TempFolder folder;
        const std::string file = (folder.Path() / "scores.sqlite").string();
        // The umask belongs to the whole process, so it is put back as soon as the store is open.
        // Neither 022 nor 0 takes the right to read away from others, so the mode must come from
        // the store.
        const mode_t previous = ::umask(umask);
        TScoreStore store(SqliteFile(file), {});
        ::umask(previous);
        ASSERT_EQ(Upload(store, Row("Ann")), TUploadResult::Stored);
        // The two logs are there while the store is open, so they are checked before it closes.
        for (const std::string& path : {file, file + "-wal", file + "-shm"}) {
            struct stat status {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
            EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
        }
    }
}

TEST(ScoreStoreOnSqlite, FoldsItsLogIntoTheFileWhileOpenAndRemovesItWhenClosed)
{
    TempFolder folder;
    const std::string file = (folder.Path() / "scores.sqlite").string();
    TScoreStore store(SqliteFile(file), {});
    // The size before the row, and even the schema, has been moved from the write-ahead log into
    // the file.
    const std::uintmax_t empty = std::filesystem::file_size(file);
    ASSERT_EQ(Upload(store, Row("Ann")), TUploadResult::Stored);
    const auto until = TClock::now() + SafetyLimit;
    // The folding can come after the upload's answer, so the test looks again every 50 ms.
    while (std::filesystem::file_size(file) == empty && TClock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_GT(std::filesystem::file_size(file), empty) << "the schema and the row folded in";
    EXPECT_TRUE(std::filesystem::exists(file + "-wal"));
    store.Close();
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    EXPECT_EQ(Names(Table(*OpenDatabase(SqliteFile(file)))), std::vector<std::string>{"Ann"});
}

TEST(ScoreStoreOnSqlite, ServesItsFileFromOneStoreAtATimeWhateverItsConnections)
{
    TempFolder folder;
    const std::string file = (folder.Path() / "scores.sqlite").string();
    // Four reading connections of one store must not count as several users of the file.
    TScoreStore::TSettings readers;
    readers.Readers = 4;
    // An optional, so that the first store can be destroyed in the middle of the test.
    std::optional<TScoreStore> first(std::in_place, SqliteFile(file), readers);
    EXPECT_EQ(RaisedText([&] { TScoreStore second(SqliteFile(file), {}); }),
              file + " is in use by another blokkari-server process");
    EXPECT_EQ(Upload(*first, Row("Ann")), TUploadResult::Stored) << "the first goes on";
    first.reset();
    TScoreStore after(SqliteFile(file), {});
    EXPECT_EQ(Upload(after, Row("Ann")), TUploadResult::AlreadyStored) << "once the first closed";
}

TEST(ScoreStoreOnSqlite, BacksUpAConsistentCopyOfMode0600WhileTheStoreAddsGames)
{
    TempFolder folder;
    const std::string file = (folder.Path() / "scores.sqlite").string();
    const std::string copy = (folder.Path() / "copy.sqlite").string();
    // Something of another mode at the copy's path already.
    std::ofstream(copy) << "an older copy";
    std::filesystem::permissions(copy, std::filesystem::perms(0644));
    TScoreStore store(SqliteFile(file), {});
    std::atomic<int> stored = 0;
    std::atomic<bool> stop = false;
    // Each game once the one before is committed: a consistent copy holds the first k.
    std::thread adding([&] {
        // The number is both name and score, and stored goes up only after the answer, so game k
        // is sent when games 0 to k - 1 are committed.
        while (!stop && Upload(store, Row("Game " + std::to_string(stored.load()), stored.load()))
                            == TUploadResult::Stored)
            ++stored;
    });
    const auto until = TClock::now() + SafetyLimit;
    // Starts the copy in the middle of the writing, once 20 games are committed.
    while (stored < 20 && TClock::now() < until)
        std::this_thread::sleep_for(10ms);
    std::string raised;
    // Caught here because leaving the test with the thread still joinable would end the whole
    // program; the text is checked after join.
    try {
        BackUpSqlite(file, copy);
    } catch (const TStoreError& error) {
        raised = error.what();
    }
    // One more than counted, because a game can be committed and copied before stored goes up.
    const int storedAfter = stored + 1;
    stop = true;
    adding.join();
    ASSERT_EQ(raised, "");

    struct stat status {};
    ASSERT_EQ(::stat(copy.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::unique_ptr<TDatabase> copied = OpenDatabase(SqliteFile(copy));
    EXPECT_EQ(copied->SchemaVersion(), CurrentSchemaVersion);
    const std::vector<TRankedRow> games = copied->Latest(100000);
    ASSERT_GE(games.size(), 20u);
    EXPECT_LE(static_cast<int>(games.size()), storedAfter);
    std::vector<std::string> expected;
    // Latest gives the newest first, so 25 games must read Game 24 down to Game 0; a gap would
    // show as a difference.
    for (int game = static_cast<int>(games.size()) - 1; game >= 0; --game)
        expected.push_back("Game " + std::to_string(game));
    EXPECT_EQ(Names(games), expected) << "the games committed first, every one of them";
}

TEST(ScoreStoreOnPostgres, KeepsAStoredRowThroughACrashOfTheDatabaseAndGoesOnAfterIt)
{
    // A server of its own, since stopping the shared one would disturb the other tests.
    TPostgres postgres(TPostgres::TSettings{.Durable = true});
    const TDatabaseAddress address = postgres.Address(postgres.NewDatabase());
    TScoreStore store(address, {});
    ASSERT_EQ(Upload(store, Row("Kept")), TUploadResult::Stored);
    // An immediate stop skips the orderly shutdown, so the row survives only if its commit had
    // reached the log on disk before.
    postgres.Stop(TPostgres::TShutdown::Immediate);
    postgres.Start();
    EXPECT_EQ(Names(Table(*OpenDatabase(address))), std::vector<std::string>{"Kept"});
    // The store's connection was cut: it opens it anew, at most once a second.
    TUploadResult after;
    const auto until = TClock::now() + SafetyLimit;
    while ((after = Upload(store, Row("After"))) == TUploadResult::Failed && TClock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(after, TUploadResult::Stored);
}

}
