#include "server/PostgresDatabase.h"

#include <libpq-fe.h>
#include <poll.h>
#include <set>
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
constexpr const char* InsertStatement = "insert_games";
constexpr const char* LinkStatement = "link_games";

// The rows' games unless stored (those stored given back by their keys), then
// the links of those stored before to other organisations than their own
// unless linked, one statement for all rows each: $1 to $9 the rows' fields
// (GameFields) as arrays, one a field, then the time received ($10, for the
// links $7). A game twice among them is stored as the first. A game seen
// stored is left out before the insert, which would draw an id for it: a
// transaction of repeats alone writes nothing, and its commit waits for no
// disk. Each row's game is looked up on its key (OFFSET 0 and LIMIT 1 keep
// the planner, which may have planned on an empty table, from reading the
// whole table instead). Both write in the order of the keys, so that two
// writers waiting on each other's new keys never wait in a circle.
const char* const InsertGamesSql =
    "INSERT INTO games (colour_count, name, score, level, played_at, organisation, played_second, email,"
    " check_value, received_at)"
    " SELECT u.colour_count, u.name, u.score, u.level, u.played_at, u.organisation, u.played_second, u.email,"
    " u.check_value, $10::text"
    " FROM unnest($1::integer[], $2::text[], $3::integer[], $4::integer[], $5::text[], $6::text[], $7::integer[],"
    " $8::text[], $9::integer[]) WITH ORDINALITY AS u (colour_count, name, score, level, played_at, organisation,"
    " played_second, email, check_value, arrival)"
    " WHERE NOT EXISTS (SELECT 1 FROM games g WHERE g.colour_count = u.colour_count AND g.minus_score = -u.score"
    " AND g.played_at = u.played_at AND g.name = u.name AND g.level = u.level OFFSET 0)"
    " ORDER BY u.colour_count, -u.score, u.played_at, u.name, u.level, u.arrival"
    " ON CONFLICT (colour_count, minus_score, played_at, name, level) DO NOTHING"
    " RETURNING colour_count, name, score, level, played_at";
const char* const LinkGamesSql =
    "INSERT INTO game_organisations (organisation, colour_count, minus_score, played_at, name, level, game_id,"
    " received_at)"
    " SELECT u.organisation, g.colour_count, g.minus_score, g.played_at, g.name, g.level, g.id, $7::text"
    " FROM unnest($1::integer[], $2::text[], $3::integer[], $4::integer[], $5::text[], $6::text[])"
    " AS u (colour_count, name, score, level, played_at, organisation)"
    " CROSS JOIN LATERAL (SELECT * FROM games WHERE colour_count = u.colour_count AND minus_score = -u.score"
    " AND played_at = u.played_at AND name = u.name AND level = u.level LIMIT 1) g"
    " WHERE g.organisation <> u.organisation"
    " ORDER BY u.organisation, g.colour_count, g.minus_score, g.played_at, g.name, g.level ON CONFLICT DO NOTHING";
// The fields a link takes: the game's key and the organisation.
constexpr std::size_t LinkFields = 6;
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
    prepare(InsertStatement, InsertGamesSql);
    prepare(LinkStatement, LinkGamesSql);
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

// The rows' fields as array literals, one a field: every element quoted.
std::vector<std::string> FieldArrays(const std::vector<TScoreRow>& rows)
{
    std::vector<std::string> arrays(std::tuple_size_v<TGameFields>, "{");
    for (const TScoreRow& row : rows) {
        const TGameFields fields = GameFields(row);
        for (std::size_t field = 0; field < fields.size(); ++field) {
            std::string& array = arrays[field];
            array += array.size() > 1 ? ",\"" : "\"";
            for (const char c : fields[field]) {
                if (c == '"' || c == '\\')
                    array += '\\';
                array += c;
            }
            array += '"';
        }
    }
    for (std::string& array : arrays)
        array += '}';
    return arrays;
}

// What became of each row, given the keys of the games stored: the first row
// of a key stored, every other already stored.
std::vector<TAdded> Outcomes(const std::vector<TScoreRow>& rows, const PGresult* stored)
{
    std::set<std::vector<std::string_view>> keys;
    for (int game = 0; game < PQntuples(stored); ++game) {
        std::vector<std::string_view> key;
        for (int column = 0; column < static_cast<int>(GameKeyFields); ++column)
            key.push_back(Value(stored, game, column));
        keys.insert(std::move(key));
    }
    std::vector<TAdded> added;
    for (const TScoreRow& row : rows) {
        const TGameFields fields = GameFields(row);
        const auto found = keys.find(std::vector<std::string_view>(fields.begin(), fields.begin() + GameKeyFields));
        added.push_back(found == keys.end() ? TAdded::AlreadyStored : TAdded::Stored);
        if (found != keys.end())
            keys.erase(found);
    }
    return added;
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
        error = ReadResults(rows, added);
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

// BEGIN, the games, their links and COMMIT, sent at once; the connection's
// error when it could not send them. The inserts keep the plan made once:
// PostgreSQL would plan them anew for every call, a plan for arrays of known
// length always looking cheaper to it than the one for any.
std::optional<std::string> TPostgresDatabase::SendRows(const std::vector<TScoreRow>& rows)
{
    PGconn* connection = FConnection.get();
    std::vector<std::string> parameters = FieldArrays(rows);
    parameters.push_back(ReceivedAt());
    std::vector<std::string> linkParameters(parameters.begin(), parameters.begin() + LinkFields);
    linkParameters.push_back(parameters.back());
    if (PQenterPipelineMode(connection) == 1 && Send(connection, "BEGIN")
        && Send(connection, "SET LOCAL plan_cache_mode = force_generic_plan")
        && SendPrepared(connection, InsertStatement, parameters)
        && SendPrepared(connection, LinkStatement, linkParameters) && Send(connection, "COMMIT")
        && PQpipelineSync(connection) == 1)
        return std::nullopt;
    return FirstLine(PQerrorMessage(connection));
}

// Every result up to the pipeline's end (BEGIN, SET, the games' insert, the
// links' insert, COMMIT): what became of each row, or the first error (after
// which the server skipped the rest).
std::optional<std::string> TPostgresDatabase::ReadResults(const std::vector<TScoreRow>& rows, std::vector<TAdded>& added)
{
    constexpr int Statements = 5;
    constexpr int GamesInsert = 2;
    PGconn* connection = FConnection.get();
    std::optional<std::string> error;
    TResult stored;
    for (int statement = 0; statement < Statements; ++statement) {
        TResult result(PQgetResult(connection));
        if (!result || PQresultStatus(result.get()) == PGRES_FATAL_ERROR)
            error = error.value_or(ErrorText(connection, result.get()));
        // A statement's results end with a null pointer.
        while (result && TResult(PQgetResult(connection))) {
        }
        if (PQstatus(connection) != CONNECTION_OK)
            return error.value_or(FirstLine(PQerrorMessage(connection)));
        if (statement == GamesInsert)
            stored = std::move(result);
    }
    const TResult end(PQgetResult(connection));
    if (PQresultStatus(end.get()) != PGRES_PIPELINE_SYNC)
        error = error.value_or(ErrorText(connection, end.get()));
    if (!error)
        added = Outcomes(rows, stored.get());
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
