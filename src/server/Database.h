#pragma once

#include "server/DatabaseAddress.h"
#include "server/Protocol.h"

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

// One row of a table's page.
struct TRankedRow {
    int Rank = 0;
    TScoreRow Row;
};

// What became of one row of a transaction.
enum class TAdded { Stored, AlreadyStored };

// The schema this server writes: 1 the table of scores, 2 its indexes for the pages.
inline constexpr int CurrentSchemaVersion = 2;

// One connection to the scores' database, used from one thread at a time.
class TDatabase {
public:
    virtual ~TDatabase() = default;

    // The rows in one transaction, committed durably before this returns; what
    // became of each, in order. A row equal to a stored one (or to an earlier
    // one of the same call) in colour count, organisation, name, e-mail
    // address, score, level, date and time is not stored again. Raises
    // TStoreError, and then nothing of the call is stored.
    virtual std::vector<TAdded> AddAll(const std::vector<TScoreRow>& rows) = 0;

    // The best rows of the colour count (of one organisation, when given):
    // the higher score first, then the earlier date, then the name.
    virtual std::vector<TRankedRow> Best(int colourCount, const std::optional<std::string>& organisation,
                                         int limit) = 0;

    virtual int SchemaVersion() = 0;
};

// Opens the database and creates or upgrades its schema to the version
// (CurrentSchemaVersion but for tests). Raises TStoreError when it cannot, or
// when the database is of a newer version than this server knows.
std::unique_ptr<TDatabase> OpenDatabase(const TDatabaseAddress& address, int version = CurrentSchemaVersion);
