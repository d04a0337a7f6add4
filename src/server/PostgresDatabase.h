#pragma once

#include "server/Database.h"
#include "server/DatabaseSql.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

// A connection to a PostgreSQL database through libpq, with the server's own
// durability: a commit has returned once it is safe there. The rows of a
// call go in one round trip (pipeline mode). A lost connection is opened anew
// at the next call, at most once a second; the calls in between fail.
class TPostgresDatabase final : public TDatabase, private TSqlSession {
public:
    TPostgresDatabase(const TDatabaseAddress& address, int version);
    ~TPostgresDatabase() override;
    TPostgresDatabase(const TPostgresDatabase&) = delete;
    TPostgresDatabase& operator=(const TPostgresDatabase&) = delete;

    std::vector<TAdded> AddAll(const std::vector<TScoreRow>& rows) override;
    std::vector<TRankedRow> Games(const TGameQuery& query) override;
    std::vector<TRankedRow> Latest(int limit) override;
    void Check() override;
    int SchemaVersion() override;

    struct TCloser {
        void operator()(pg_conn* connection) const;
    };

private:
    void Run(const std::string& sql, const char* what) override;
    std::optional<int> Integer(const std::string& sql, const char* what) override;
    void Begin(const char* what) override;
    void RollBack() noexcept override;
    TDatabaseAddress::TKind Kind() const override { return TDatabaseAddress::PostgreSQL; }

    void EnsureConnected();
    std::optional<std::string> SendRows(const std::vector<TScoreRow>& rows);
    std::optional<std::string> ReadResults(const std::vector<TScoreRow>& rows, std::vector<TAdded>& added);
    std::vector<TRankedRow> Read(const char* statement, const std::vector<std::string>& parameters, int firstRank);

    TDatabaseAddress FAddress;
    int FVersion;
    std::unique_ptr<pg_conn, TCloser> FConnection;
    // Of the connections opened anew, not the first.
    std::chrono::steady_clock::time_point FLastReconnect{};
};
