#pragma once

#include "server/Database.h"
#include "server/DatabaseSql.h"

#include <array>
#include <memory>
#include <optional>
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

    TAdded Insert(const TScoreRow& row, const std::string& receivedAt);
    std::vector<TRankedRow> Read(sqlite3_stmt* statement, const std::vector<std::string>& parameters, int firstRank);
    void CheckTheFileIsStillOurs();
    std::string GoneText() const;

    std::string FFile;
    std::unique_ptr<sqlite3, TCloser> FConnection;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    bool FGone = false;
    std::unique_ptr<sqlite3_stmt, TFinalizer> FInsert;
    std::array<std::unique_ptr<sqlite3_stmt, TFinalizer>, GamesShapes> FGames;
    std::unique_ptr<sqlite3_stmt, TFinalizer> FLatest;
    std::unique_ptr<TCheckpointer> FCheckpointer;
};
