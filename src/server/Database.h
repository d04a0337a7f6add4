#pragma once

#include "server/DatabaseAddress.h"
#include "server/Protocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A failure of the database: the connection stays usable, and a later call may work.
class TStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One game of a page: its place in the page's order and the game (its
// organisation the one it was first uploaded under, or the page's own).
struct TRankedRow {
    int Rank = 0;
    TScoreRow Row;
};

// Where a page of games starts: after this game of the page before, whose
// rank the next page carries on from. PlayedAt is "YYYY-MM-DD hh:mm". With
// the level and the colour count it is the game's key, so it places any game.
struct TGameCursor {
    int Rank = 0;
    int Score = 0;
    std::string PlayedAt;
    std::string Name;
    int Level = 0;
    int ColourCount = 0;
};

// The cursor after the game.
TGameCursor CursorAfter(const TRankedRow& game);

// Which games a page lists, in the tables' order (the higher score first,
// then the earlier date, then the name, the level, the colour count): of one colour count or
// of all, of one organisation (the games uploaded under it) or of all, of one
// player (by name) or of all.
struct TGameQuery {
    std::optional<int> ColourCount;
    std::optional<std::string> Organisation;
    std::optional<std::string> Player;
    std::optional<TGameCursor> After;
    int Limit = 100;
};

// What became of one row of a transaction.
enum class TAdded { Stored, AlreadyStored };

// The schema this server writes: 1 the table of scores, 2 its indexes for the
// pages, 3 one row a game, linked to the other organisations it came under.
inline constexpr int CurrentSchemaVersion = 3;

// One connection to the scores' database, used from one thread at a time.
class TDatabase {
public:
    virtual ~TDatabase() = default;

    // The rows in one transaction, committed durably before this returns; what
    // became of each, in order. A row is a game: one equal to a stored game
    // (or to an earlier row of the same call) in colour count, name, score,
    // level, date and time to the minute is not stored again, but linked to
    // its organisation when it came under another. Raises TStoreError, and
    // then nothing of the call is stored.
    virtual std::vector<TAdded> AddAll(const std::vector<TScoreRow>& rows) = 0;

    // The games the query asks for, at most its limit, ranked from the
    // cursor's rank on.
    virtual std::vector<TRankedRow> Games(const TGameQuery& query) = 0;

    // The games that arrived last, the latest first: by their first upload,
    // with its organisation.
    virtual std::vector<TRankedRow> Latest(int limit) = 0;

    // Raises TStoreError unless the database answers.
    virtual void Check() = 0;

    virtual int SchemaVersion() = 0;
};

// Opens the database and creates or upgrades its schema to the version
// (CurrentSchemaVersion but for tests, which then only ask it for its
// version). Raises TStoreError when it cannot, or when the database is of a
// newer version than this server knows.
std::unique_ptr<TDatabase> OpenDatabase(const TDatabaseAddress& address, int version = CurrentSchemaVersion);
