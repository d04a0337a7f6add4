#include "server/PostgresDatabase.h"

#include <libpq-fe.h>
#include <poll.h>
#include <span>
#include <string_view>
#include <utility>

namespace {

using TConnection = std::unique_ptr<PGconn, TPostgresDatabase::TCloser>;

struct TClear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TClear>;

// The server's message for a failed result, else the connection's.
std::string ErrorText(PGconn* connection, const PGresult* result)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return FirstLine(primary ? primary : PQerrorMessage(connection));
}

void CheckResult(PGconn* connection, const PGresult* result, const char* what)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw TStoreError(std::string("Cannot ") + what + ": " + ErrorText(connection, result));
}

void Execute(PGconn* connection, const char* sql, const char* what)
{
    const TResult result(PQexec(connection, sql));
    CheckResult(connection, result.get(), what);
}

// A dead peer or network is noticed within seconds (keepalives, the TCP
// time-out), and no statement waits on a lock for longer than a commit may.
TConnection Connect(const TDatabaseAddress& address)
{
    const std::string port = std::to_string(address.Port);
    std::vector<std::pair<const char*, const char*>> settings = {
        {"host", address.Host.c_str()},
        {"port", port.c_str()},
        {"dbname", address.Database.c_str()},
        {"user", address.User.c_str()},
        {"application_name", "blokkari-server"},
        {"connect_timeout", "5"},
        {"keepalives", "1"},
        {"keepalives_idle", "5"},
        {"keepalives_interval", "1"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "5000"},
        {"options", "-c statement_timeout=5000"},
    };
    // Without a password here libpq takes PGPASSWORD or the password file.
    if (!address.Password.empty())
        settings.emplace_back("password", address.Password.c_str());
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : settings) {
        keywords.push_back(keyword);
        values.push_back(value);
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    TConnection connection(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw TStoreError("Cannot open " + address.Shown() + ": "
                          + (connection ? FirstLine(PQerrorMessage(connection.get())) : std::string("out of memory")));
    Execute(connection.get(), "SET client_min_messages TO WARNING", "quiet the notices");
    return connection;
}

std::vector<const char*> Pointers(std::span<const std::string> texts)
{
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    return pointers;
}

// The statements every call uses, parsed and planned once a connection.
constexpr const char* InsertStatement = "insert_game";
constexpr const char* LinkStatement = "link_game";
constexpr const char* LatestStatement = "latest";

std::string GamesStatement(int shape)
{
    return "games_" + std::to_string(shape);
}

void PrepareStatements(PGconn* connection)
{
    const auto prepare = [connection](const std::string& name, const std::string& sql) {
        const TResult result(PQprepare(connection, name.c_str(), sql.c_str(), 0, nullptr));
        CheckResult(connection, result.get(), "prepare a statement");
    };
    prepare(InsertStatement, InsertGameSql);
    prepare(LinkStatement, LinkGameSql);
    for (int shape = 0; shape < GamesShapes; ++shape)
        prepare(GamesStatement(shape), GamesSql(shape));
    prepare(LatestStatement, LatestSql);
}

bool Send(PGconn* connection, const char* sql)
{
    return PQsendQueryParams(connection, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

bool SendPrepared(PGconn* connection, const char* statement, std::span<const std::string> parameters)
{
    const std::vector<const char*> values = Pointers(parameters);
    return PQsendQueryPrepared(connection, statement, static_cast<int>(values.size()), values.data(), nullptr, nullptr,
                               0)
        == 1;
}

// Whether the connection still stands between calls: an idle one has nothing
// to read but the goodbye of a server that ended the session (its last
// message, then the end of the stream), and reading that marks it lost.
bool Standing(PGconn* connection)
{
    pollfd socket{PQsocket(connection), POLLIN, 0};
    while (PQstatus(connection) == CONNECTION_OK && ::poll(&socket, 1, 0) == 1 && PQconsumeInput(connection) == 1) {
    }
    return PQstatus(connection) == CONNECTION_OK;
}

std::string_view Value(const PGresult* result, int row, int column)
{
    return {PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column))};
}

}

void TPostgresDatabase::TCloser::operator()(pg_conn* connection) const
{
    PQfinish(connection);
}

TPostgresDatabase::TPostgresDatabase(const TDatabaseAddress& address, int version)
    : FAddress(address), FVersion(version), FConnection(Connect(address))
{
    UpgradeSchema(*this, version);
    // An older schema, made for a test, is not written or read here.
    if (version == CurrentSchemaVersion)
        PrepareStatements(FConnection.get());
}

TPostgresDatabase::~TPostgresDatabase() = default;

void TPostgresDatabase::EnsureConnected()
{
    if (Standing(FConnection.get()))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastReconnect < std::chrono::seconds(1))
        throw TStoreError("The connection to " + FAddress.Shown() + " is lost");
    FLastReconnect = now;
    FConnection = Connect(FAddress);
    if (FVersion == CurrentSchemaVersion)
        PrepareStatements(FConnection.get());
}

std::vector<TAdded> TPostgresDatabase::AddAll(const std::vector<TScoreRow>& rows)
{
    EnsureConnected();
    std::vector<TAdded> added;
    std::optional<std::string> error = SendRows(rows);
    if (!error)
        error = ReadResults(rows.size(), added);
    // A pipeline left half read cannot be used again: the next call connects anew.
    if (!PQexitPipelineMode(FConnection.get())) {
        error = error.value_or(FirstLine(PQerrorMessage(FConnection.get())));
        FConnection.reset();
    }
    if (error) {
        RollBack();
        throw TStoreError("Cannot store the rows: " + *error);
    }
    return added;
}

// BEGIN, a row's game and its link to the organisation for each row, and
// COMMIT, sent at once; the connection's error when it could not send them.
std::optional<std::string> TPostgresDatabase::SendRows(const std::vector<TScoreRow>& rows)
{
    PGconn* connection = FConnection.get();
    bool sent = PQenterPipelineMode(connection) == 1 && Send(connection, "BEGIN");
    const std::string receivedAt = ReceivedAt();
    for (auto row = rows.begin(); sent && row != rows.end(); ++row) {
        const TGameParameters parameters = GameParameters(*row, receivedAt);
        sent = SendPrepared(connection, InsertStatement, parameters)
            && SendPrepared(connection, LinkStatement, std::span(parameters).first(LinkParameters));
    }
    if (sent && Send(connection, "COMMIT") && PQpipelineSync(connection) == 1)
        return std::nullopt;
    return FirstLine(PQerrorMessage(connection));
}

// Every result up to the pipeline's end: what each game's insert did, or the
// first error (after which the server skipped the rest).
std::optional<std::string> TPostgresDatabase::ReadResults(std::size_t rowCount, std::vector<TAdded>& added)
{
    PGconn* connection = FConnection.get();
    std::optional<std::string> error;
    for (std::size_t statement = 0; statement < 2 * rowCount + 2; ++statement) {
        const TResult result(PQgetResult(connection));
        const ExecStatusType status = PQresultStatus(result.get());
        // BEGIN, then a game's insert and its link for each row, then COMMIT.
        const bool gameInsert = statement % 2 == 1 && statement <= 2 * rowCount;
        if (!result || status == PGRES_FATAL_ERROR)
            error = error.value_or(ErrorText(connection, result.get()));
        else if (status == PGRES_COMMAND_OK && gameInsert)
            added.push_back(std::string_view(PQcmdTuples(result.get())) == "1" ? TAdded::Stored
                                                                                : TAdded::AlreadyStored);
        // A statement's results end with a null pointer.
        while (result && TResult(PQgetResult(connection))) {
        }
        if (PQstatus(connection) != CONNECTION_OK)
            return error.value_or(FirstLine(PQerrorMessage(connection)));
    }
    const TResult end(PQgetResult(connection));
    if (PQresultStatus(end.get()) != PGRES_PIPELINE_SYNC)
        error = error.value_or(ErrorText(connection, end.get()));
    return error;
}

std::vector<TRankedRow> TPostgresDatabase::Games(const TGameQuery& query)
{
    return Read(GamesStatement(GamesShape(query)).c_str(), GamesParameters(query),
                query.After ? query.After->Rank + 1 : 1);
}

std::vector<TRankedRow> TPostgresDatabase::Latest(int limit)
{
    return Read(LatestStatement, {std::to_string(limit)}, 1);
}

// The page's rows, ranked from firstRank on.
std::vector<TRankedRow> TPostgresDatabase::Read(const char* statement, const std::vector<std::string>& parameters,
                                                int firstRank)
{
    EnsureConnected();
    const std::vector<const char*> values = Pointers(parameters);
    const TResult result(PQexecPrepared(FConnection.get(), statement, static_cast<int>(values.size()), values.data(),
                                        nullptr, nullptr, 0));
    CheckResult(FConnection.get(), result.get(), "read the table");
    std::vector<TRankedRow> rows;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        TPageColumns columns;
        for (std::size_t column = 0; column < columns.size(); ++column)
            columns[column] = Value(result.get(), row, static_cast<int>(column));
        rows.push_back(RankedRow(firstRank + row, columns));
    }
    return rows;
}

void TPostgresDatabase::Check()
{
    EnsureConnected();
    ReadSchemaVersion(*this);
}

int TPostgresDatabase::SchemaVersion()
{
    EnsureConnected();
    return ReadSchemaVersion(*this);
}

void TPostgresDatabase::Run(const std::string& sql, const char* what)
{
    Execute(FConnection.get(), sql.c_str(), what);
}

std::optional<int> TPostgresDatabase::Integer(const std::string& sql, const char* what)
{
    const TResult result(PQexec(FConnection.get(), sql.c_str()));
    CheckResult(FConnection.get(), result.get(), what);
    if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return std::nullopt;
    return std::stoi(PQgetvalue(result.get(), 0, 0));
}

void TPostgresDatabase::Begin(const char* what)
{
    Run("BEGIN", what);
}

void TPostgresDatabase::RollBack() noexcept
{
    // A failed rollback ends with the connection, whose server rolls back;
    // the failure that led here is the one to report.
    const PGTransactionStatusType status = PQtransactionStatus(FConnection.get());
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
        TResult(PQexec(FConnection.get(), "ROLLBACK"));
}
