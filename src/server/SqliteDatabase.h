#pragma once

#include "server/Database.h"
#include "server/DatabaseSql.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A connection to a SQLite file in write-ahead-log mode, each commit synced
// to the disk. A file made here is its owner's alone, and so are the log
// files SQLite makes beside it. A connection that writes has the log folded
// into the file by a thread of its own, so that no commit waits on that.
// Once the file at the path is deleted or replaced, what is committed is lost
// to the next start: from then on AddAll refuses.
class TSqliteDatabase final : public TDatabase, private TSqlSession {
public:
    TSqliteDatabase(const std::string& file, int version);
    ~TSqliteDatabase() override;
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    std::vector<TAdded> AddAll(const std::vector<TScoreRow>& rows) override;
    std::vector<TRankedRow> Games(const TGameQuery& query) override;
    std::vector<TRankedRow> Latest(int limit) override;
    void Check() override;
    int SchemaVersion() override;

    struct TCloser {
        void operator()(sqlite3* connection) const;
    };
    struct TFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

private:
    class TCheckpointer;

    void Run(const std::string& sql, const char* what) override;
    std::optional<int> Integer(const std::string& sql, const char* what) override;
    void Begin(const char* what) override;
    void RollBack() noexcept override;
    TDatabaseAddress::TKind Kind() const override { return TDatabaseAddress::SQLite; }

    TAdded Insert(const TScoreRow& row, const std::string& receivedAt);
    void Execute(sqlite3_stmt* statement, std::span<const std::string> parameters);
    std::vector<TRankedRow> Read(sqlite3_stmt* statement, const std::vector<std::string>& parameters, int firstRank);
    void CheckTheFileIsStillOurs();
    std::string GoneText() const;

    std::string FFile;
    std::unique_ptr<sqlite3, TCloser> FConnection;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    bool FGone = false;
    std::unique_ptr<sqlite3_stmt, TFinalizer> FInsert;
    std::unique_ptr<sqlite3_stmt, TFinalizer> FLink;
    std::array<std::unique_ptr<sqlite3_stmt, TFinalizer>, GamesShapes> FGames;
    std::unique_ptr<sqlite3_stmt, TFinalizer> FLatest;
    std::unique_ptr<TCheckpointer> FCheckpointer;
};

// The one process that serves a SQLite file: an advisory lock (flock) on
// FILE.lock beside it, held while this lives. The lock is the open file's, so
// a second claim refuses even in the same process. Raises TStoreError.
class TSqliteClaim {
public:
    explicit TSqliteClaim(const std::string& file);
    ~TSqliteClaim();
    TSqliteClaim(const TSqliteClaim&) = delete;
    TSqliteClaim& operator=(const TSqliteClaim&) = delete;

private:
    int FDescriptor = -1;
};

// Writes a consistent copy of the SQLite file to the path with SQLite's online
// backup, while a server may be writing the file: one file of mode 0600 (its
// journal folded in), in place at once when complete. Raises TStoreError.
void BackUpSqlite(const std::string& file, const std::string& copy);
