#pragma once

#include "server/Database.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the SQLite and the PostgreSQL connections share: one text of SQL for
// both (parameters written $1, $2, ..., which SQLite reads as names), the schema
// and its upgrade, and the rows' columns as texts.

// A connection as the schema's upgrade sees it.
class TSqlSession {
public:
    // Each raises TStoreError("Cannot <what>: <the database's message>").
    virtual void Run(const std::string& sql, const char* what) = 0;
    // The first column of the query's first row; nothing for no row or NULL.
    virtual std::optional<int> Integer(const std::string& sql, const char* what) = 0;
    // Begins a transaction that writes (on SQLite taking the write lock at
    // once, so that a wait for it is a wait of the busy time-out).
    virtual void Begin(const char* what) = 0;
    // Ends the open transaction, if any, without its changes.
    virtual void RollBack() noexcept = 0;
    virtual TDatabaseAddress::TKind Kind() const = 0;

protected:
    ~TSqlSession() = default;
};

// Creates or upgrades the schema to the version in one transaction, again
// when servers starting together raced for it. Raises TStoreError.
void UpgradeSchema(TSqlSession& session, int version);

int ReadSchemaVersion(TSqlSession& session);

// A game's fields as texts, in the order the engines' inserts take them:
// colour count, name, score, level, date and time to the minute ("YYYY-MM-DD
// hh:mm"), organisation, second, e-mail address, check value. The first five
// are the game's key.
using TGameFields = std::array<std::string, 9>;
inline constexpr std::size_t GameKeyFields = 5;
TGameFields GameFields(const TScoreRow& row);

// Now in UTC with milliseconds, as received_at keeps it.
std::string ReceivedAt();

// The page queries, one statement a shape: which of the query's filters it
// has, and whether it starts after a cursor. The columns those of TPageColumns.
inline constexpr int GamesShapes = 16;
int GamesShape(const TGameQuery& query);
std::string GamesSql(int shape);
std::vector<std::string> GamesParameters(const TGameQuery& query);
// $1 the limit.
extern const std::string LatestSql;

// A page row's columns as texts, in the order the page queries give them:
// colour count, name, score, level, date and time ("YYYY-MM-DD hh:mm"),
// second, organisation.
using TPageColumns = std::array<std::string_view, 7>;
TRankedRow RankedRow(int rank, const TPageColumns& columns);

// The first line of a database's message, without its spaces around.
std::string FirstLine(std::string_view text);
