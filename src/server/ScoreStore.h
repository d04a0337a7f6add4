#pragma once

#include "server/DatabaseAddress.h"
#include "server/Protocol.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlError;

// A failure of the database: the store stays usable, and a later call may work.
class TStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of a table's page.
struct TRankedRow {
    int Rank = 0;
    TScoreRow Row;
};

// The scores in SQLite or PostgreSQL through Qt SQL, with one text of SQL for
// both. Used from the thread that made it.
class TScoreStore {
public:
    // The schema this server writes: 1 the table of scores, 2 its indexes for the pages.
    static constexpr int CurrentVersion = 2;

    // Opens the database and creates or upgrades its schema to the version
    // (CurrentVersion but for tests); raises TStoreError when it cannot, or
    // when the database is of a newer version than this server knows.
    explicit TScoreStore(const TDatabaseAddress& address, int version = CurrentVersion);
    ~TScoreStore();
    TScoreStore(const TScoreStore&) = delete;
    TScoreStore& operator=(const TScoreStore&) = delete;

    enum class TAdded { Stored, AlreadyStored };
    // A row equal to a stored one in colour count, organisation, name, e-mail
    // address, score, level, date and time is not stored again.
    TAdded Add(const TScoreRow& row);
    // Many rows in one transaction; the count of those stored.
    int AddAll(const std::vector<TScoreRow>& rows);

    // The best rows of the colour count (of one organisation, when given):
    // the higher score first, then the earlier date.
    std::vector<TRankedRow> Best(int colourCount, const std::optional<QString>& organisation, int limit);

    int SchemaVersion();
    // Closes the connection; every later call raises TStoreError.
    void Close();

private:
    void Open();
    void Migrate(int version);
    void Prepare();
    void EnsureOpen();
    [[noreturn]] void Fail(const QSqlError& error, const char* what);
    void ProbeConnection();
    void BeginTransaction(const char* what);
    void Commit(const char* what);
    void RollBack();

    class TCheckpointer;

    TDatabaseAddress FAddress;
    // SQLite's write-ahead log is folded into the file by a thread of its
    // own, so that no request waits on that write and its sync.
    std::unique_ptr<TCheckpointer> FCheckpointer;
    QString FConnection;
    QSqlDatabase FDatabase;
    std::optional<QSqlQuery> FInsert;
    std::optional<QSqlQuery> FBest;
    std::optional<QSqlQuery> FBestOfOrganisation;
    bool FClosed = false;
    // A PostgreSQL connection found lost is opened anew, at most once a second.
    bool FLost = false;
    bool FInTransaction = false;
    std::chrono::steady_clock::time_point FLastReopen{};
};
