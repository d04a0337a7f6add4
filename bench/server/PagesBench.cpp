// The page queries on a warm table of 1,000,000 games (or GAMES), on SQLite
// and on a PostgreSQL of its own: the 50th and 99th percentile of the first
// page and of a deep one (after a cursor) of a table, of all colour counts,
// of an organisation's table and of a player's games, and of the latest games.
//
//   build/bin/blokkari_pages_bench [GAMES]
//
// One client, one query at a time, on one connection (TDatabase); it asserts nothing.

#include "server/Database.h"
#include "support/Postgres.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int WarmRuns = 200;
constexpr int TimedRuns = 2000;
constexpr int PageGames = 100;

// Game i of 1..n, in one statement for both engines: colour counts 3 to 10,
// 20,011 scores (so ties), 50,000 players of 20 games each but "Prolific" with
// every hundredth game, a quarter of the games from "Big Club" and the rest
// from 997 others, 25 years of dates. A game that happens to equal an earlier
// one is left out.
std::string FillSql(int games)
{
    const auto padded = [](const std::string& number) { return "substr(CAST(" + number + " AS TEXT), 2)"; };
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(games)
        + ") INSERT INTO games (colour_count, name, score, level, played_at, played_second, email, check_value,"
          " organisation, received_at)"
          " SELECT 3 + i / 4 % 8,"
          " CASE WHEN i % 100 = 0 THEN 'Prolific' ELSE 'Player ' || CAST(i % 50000 * 7919 % 50000 AS TEXT) END,"
          " i % 20011 * 7919 % 20011, 1 + i % 30,"
          " CAST(2000 + i % 25 AS TEXT) || '-' || "
        + padded("101 + i % 12") + " || '-' || " + padded("101 + i / 12 % 28") + " || ' ' || "
        + padded("100 + i / 7 % 24") + " || ':' || " + padded("100 + i / 3 % 60")
        + ", i % 60, 'bench@example.org', 0,"
          " CASE WHEN i % 4 = 0 THEN 'Big Club' ELSE 'Club ' || CAST(i % 997 AS TEXT) END,"
          " '2024-01-01T00:00:00.000Z' FROM n WHERE true ON CONFLICT DO NOTHING";
}

// One in ten of the games of other organisations uploaded again under "Big Club".
const char* const LinkSql =
    "INSERT INTO game_organisations (organisation, colour_count, minus_score, played_at, name, level, game_id,"
    " received_at)"
    " SELECT 'Big Club', colour_count, minus_score, played_at, name, level, id, received_at FROM games"
    " WHERE id % 10 = 1 AND organisation <> 'Big Club'";

TGameQuery Query(std::optional<int> colourCount, std::optional<std::string> organisation = std::nullopt,
                 std::optional<std::string> player = std::nullopt)
{
    TGameQuery query;
    query.ColourCount = colourCount;
    query.Organisation = std::move(organisation);
    query.Player = std::move(player);
    query.Limit = PageGames;
    return query;
}

struct TList {
    const char* Name;
    TGameQuery Query;
    // The games before the deep page, of a million.
    int Depth;
};

double Milliseconds(TClock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The percentiles of the read, run warm first.
void Time(const char* engine, const std::string& what, const std::function<std::size_t()>& read)
{
    for (int run = 0; run < WarmRuns; ++run)
        read();
    std::vector<double> times;
    std::size_t games = 0;
    for (int run = 0; run < TimedRuns; ++run) {
        const auto start = TClock::now();
        games = read();
        times.push_back(Milliseconds(TClock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-11s %-52s %5zu %9.3f %9.3f %9.3f\n", engine, what.c_str(), games, times[times.size() / 2],
                times[times.size() * 99 / 100], times.back());
    std::fflush(stdout);
}

// The cursor after the game of the rank, or after the last one; reached in pages of 10,000.
TGameCursor DeepCursor(TDatabase& database, TGameQuery query, int rank)
{
    std::optional<TGameCursor> cursor;
    query.Limit = 10000;
    while (!cursor || cursor->Rank < rank) {
        query.Limit = std::min(query.Limit, rank - (cursor ? cursor->Rank : 0));
        const std::vector<TRankedRow> page = database.Games(query);
        if (page.empty())
            break;
        cursor = CursorAfter(page.back());
        query.After = cursor;
    }
    if (!cursor)
        throw std::runtime_error("a list without games");
    return *cursor;
}

void Measure(const char* engine, TDatabase& database, int games)
{
    const TList lists[] = {
        {"table 5", Query(5), 100000},
        {"every colour count", Query(std::nullopt), 500000},
        {"Big Club, table 5", Query(5, "Big Club"), 30000},
        {"Big Club, every colour count", Query(std::nullopt, "Big Club"), 250000},
        {"player Prolific, every colour count", Query(std::nullopt, std::nullopt, "Prolific"), 9000},
        {"player Prolific, table 5", Query(5, std::nullopt, "Prolific"), 1000},
    };
    for (const TList& list : lists) {
        Time(engine, std::string(list.Name) + ": first page", [&] { return database.Games(list.Query).size(); });
        TGameQuery after = list.Query;
        after.After = DeepCursor(database, list.Query, static_cast<int>(static_cast<long long>(list.Depth) * games / 1000000));
        Time(engine, std::string(list.Name) + ": after rank " + std::to_string(after.After->Rank),
             [&] { return database.Games(after).size(); });
    }
    Time(engine, "latest", [&] { return database.Latest(PageGames).size(); });
}

void ExecuteSqlite(const std::string& file, const std::string& sql)
{
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    const bool done = opened == SQLITE_OK && sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    const std::string reason = error ? error : sqlite3_errmsg(connection);
    sqlite3_free(error);
    sqlite3_close(connection);
    if (!done)
        throw std::runtime_error("SQLite: " + reason);
}

// Fills the database with its own means and reports how long that took.
void Fill(const char* engine, int games, const std::function<void(const std::string&)>& execute)
{
    const auto start = TClock::now();
    execute(FillSql(games));
    execute(LinkSql);
    std::printf("%-11s filled with %d games in %.1f s\n", engine, games, Milliseconds(TClock::now() - start) / 1000);
    std::fflush(stdout);
}

void Sqlite(int games)
{
    TempFolder folder;
    TDatabaseAddress address;
    address.File = (folder.Path() / "pages.sqlite").string();
    OpenDatabase(address);
    // One transaction for the whole fill.
    Fill("SQLite", games, [&](const std::string& sql) { ExecuteSqlite(address.File, "BEGIN; " + sql + "; COMMIT"); });
    ExecuteSqlite(address.File, "ANALYZE");
    Measure("SQLite", *OpenDatabase(address), games);
}

void Postgres(int games)
{
    TPostgres postgres(TPostgres::TSettings{});
    const std::string name = postgres.NewDatabase();
    const TDatabaseAddress address = postgres.Address(name);
    OpenDatabase(address);
    Fill("PostgreSQL", games, [&](const std::string& sql) { postgres.Execute(name, sql); });
    // The visibility map, so that an index-only scan stays one.
    postgres.Execute(name, "VACUUM ANALYZE");
    Measure("PostgreSQL", *OpenDatabase(address), games);
}

}

int main(int argc, char** argv)
{
    const int games = argc > 1 ? std::stoi(argv[1]) : 1000000;
    std::printf("Page queries of %d games each, %d runs after %d to warm up; milliseconds\n", PageGames, TimedRuns,
                WarmRuns);
    std::printf("%-11s %-52s %5s %9s %9s %9s\n", "engine", "page", "games", "p50", "p99", "max");
    try {
        Sqlite(games);
        Postgres(games);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "blokkari_pages_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
