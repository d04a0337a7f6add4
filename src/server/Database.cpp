#include "server/Database.h"

#include "server/DatabaseSql.h"
#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <thread>

namespace {

// A database of a later schema than this server's: no retry helps.
class TNewerSchema : public TStoreError {
public:
    using TStoreError::TStoreError;
};

// The steps from one schema version to the next; step i makes version i + 1.
const std::initializer_list<const char*> Steps[] = {
    {"CREATE TABLE scores ("
     " colour_count INTEGER NOT NULL,"
     " organisation TEXT NOT NULL,"
     " name TEXT NOT NULL,"
     " email TEXT NOT NULL,"
     " score INTEGER NOT NULL,"
     " level INTEGER NOT NULL,"
     " played_at TEXT NOT NULL,"
     " check_value INTEGER NOT NULL,"
     " received_at TEXT NOT NULL,"
     " PRIMARY KEY (colour_count, organisation, name, email, score, level, played_at))"},
    {"CREATE INDEX scores_by_rank ON scores (colour_count, score DESC, played_at, name)",
     "CREATE INDEX scores_by_organisation ON scores (colour_count, organisation, score DESC, played_at, name)"},
};
static_assert(std::size(Steps) == CurrentSchemaVersion);

void UpgradeOnce(TSqlSession& session, int version)
{
    session.Begin("begin the schema's transaction");
    try {
        session.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", "create the version table");
        const int found = ReadSchemaVersion(session);
        if (found > CurrentSchemaVersion)
            throw TNewerSchema("The database has schema version " + std::to_string(found)
                               + "; this server knows up to " + std::to_string(CurrentSchemaVersion));
        for (int step = found; step < version; ++step)
            for (const char* statement : Steps[step])
                session.Run(statement, "upgrade the schema");
        if (version > found) {
            session.Run("DELETE FROM schema_version", "write the schema version");
            session.Run("INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")",
                        "write the schema version");
        }
        session.Run("COMMIT", "commit the schema");
    } catch (...) {
        session.RollBack();
        throw;
    }
}

// The number at text[at, at + length); 0 where the text holds none.
template <class TNumber = int>
TNumber Number(std::string_view text, std::size_t at = 0, std::size_t length = std::string_view::npos)
{
    const std::string_view digits = text.substr(std::min(at, text.size()), length);
    TNumber value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// The filters and the cursor a page query has, one bit each.
enum : int { OfColourCount = 1, OfOrganisation = 2, OfPlayer = 4, AfterCursor = 8 };

}

const char* const InsertRowSql =
    "INSERT INTO scores (colour_count, organisation, name, email, score, level, played_at, check_value, received_at)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT DO NOTHING";

void UpgradeSchema(TSqlSession& session, int version)
{
    // Servers starting together on one database race to create the schema;
    // the loser's transaction fails and it reads the winner's.
    for (int attempt = 1;; ++attempt) {
        try {
            UpgradeOnce(session, version);
            return;
        } catch (const TNewerSchema&) {
            throw;
        } catch (const TStoreError&) {
            if (attempt == 5)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
        }
    }
}

int ReadSchemaVersion(TSqlSession& session)
{
    return session.Integer("SELECT MAX(version) FROM schema_version", "read the schema version").value_or(0);
}

std::array<std::string, 9> RowParameters(const TScoreRow& row, const std::string& receivedAt)
{
    return {std::to_string(row.ColourCount), row.Organisation, row.Name,
            row.Email, std::to_string(row.Score), std::to_string(row.Level),
            row.PlayedAt(), std::to_string(row.CheckValue), receivedAt};
}

std::string ReceivedAt()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds));
    return text;
}

int GamesShape(const TGameQuery& query)
{
    return (query.ColourCount ? OfColourCount : 0) | (query.Organisation ? OfOrganisation : 0)
        | (query.Player ? OfPlayer : 0) | (query.After ? AfterCursor : 0);
}

std::string GamesSql(int shape)
{
    int parameter = 0;
    const auto next = [&parameter] { return "$" + std::to_string(++parameter); };
    std::vector<std::string> conditions;
    if (shape & OfColourCount)
        conditions.push_back("colour_count = " + next());
    if (shape & OfOrganisation)
        conditions.push_back("organisation = " + next());
    if (shape & OfPlayer)
        conditions.push_back("name = " + next());
    if (shape & AfterCursor) {
        const std::string score = next();
        const std::string playedAt = next();
        const std::string name = next();
        conditions.push_back("(score < " + score + " OR (score = " + score + " AND (substr(played_at, 1, 16), name) > ("
                             + playedAt + ", " + name + ")))");
    }
    std::string sql = "SELECT 0, colour_count, name, score, level, substr(played_at, 1, 16),"
                      " CAST(substr(played_at, 18, 2) AS INTEGER), organisation FROM scores";
    for (std::size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    return sql + " ORDER BY score DESC, played_at, name LIMIT " + next();
}

std::vector<std::string> GamesParameters(const TGameQuery& query)
{
    std::vector<std::string> parameters;
    if (query.ColourCount)
        parameters.push_back(std::to_string(*query.ColourCount));
    if (query.Organisation)
        parameters.push_back(*query.Organisation);
    if (query.Player)
        parameters.push_back(*query.Player);
    if (const std::optional<TGameCursor>& after = query.After) {
        parameters.push_back(std::to_string(after->Score));
        // Seconds, when given, are no part of the order.
        parameters.push_back(after->PlayedAt.substr(0, 16));
        parameters.push_back(after->Name);
    }
    parameters.push_back(std::to_string(query.Limit));
    return parameters;
}

const char* const LatestSql =
    "SELECT 0, colour_count, name, score, level, substr(played_at, 1, 16), CAST(substr(played_at, 18, 2) AS INTEGER),"
    " organisation FROM scores ORDER BY received_at DESC LIMIT $1";

TRankedRow RankedRow(int rank, const TPageColumns& columns)
{
    TRankedRow ranked;
    ranked.Rank = rank;
    const auto [id, colourCount, name, score, level, playedAt, second, organisation] = columns;
    ranked.Id = Number<std::int64_t>(id);
    TScoreRow& row = ranked.Row;
    row.ColourCount = Number(colourCount);
    row.Name = name;
    row.Score = Number(score);
    row.Level = Number(level);
    row.Year = Number(playedAt, 0, 4);
    row.Month = Number(playedAt, 5, 2);
    row.Day = Number(playedAt, 8, 2);
    row.Hour = Number(playedAt, 11, 2);
    row.Minute = Number(playedAt, 14, 2);
    row.Second = Number(second);
    row.Organisation = organisation;
    return ranked;
}

TGameCursor CursorAfter(const TRankedRow& game)
{
    return {game.Rank, game.Row.Score, game.Row.PlayedAt().substr(0, 16), game.Row.Name, game.Id};
}

std::string FirstLine(std::string_view text)
{
    text = text.substr(0, text.find('\n'));
    const std::size_t begin = text.find_first_not_of(" \t\r");
    const std::size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string_view::npos ? std::string() : std::string(text.substr(begin, end - begin + 1));
}

std::unique_ptr<TDatabase> OpenDatabase(const TDatabaseAddress& address, int version)
{
    if (address.Kind == TDatabaseAddress::SQLite)
        return std::make_unique<TSqliteDatabase>(address.File, version);
    return std::make_unique<TPostgresDatabase>(address, version);
}
