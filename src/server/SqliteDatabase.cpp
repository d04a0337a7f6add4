#include "server/SqliteDatabase.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <span>
#include <sqlite3.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using TConnection = std::unique_ptr<sqlite3, TSqliteDatabase::TCloser>;
using TStatement = std::unique_ptr<sqlite3_stmt, TSqliteDatabase::TFinalizer>;

// A game unless it is stored; a stored game's link to another organisation
// than its own unless it is linked: $1 to $9 the game's fields (GameFields),
// $10 the time received. The game is found on its key.
const char* const InsertGameSql =
    "INSERT INTO games (colour_count, name, score, level, played_at, organisation, played_second, email,"
    " check_value, received_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
    " ON CONFLICT (colour_count, minus_score, played_at, name, level) DO NOTHING";
const char* const LinkGameSql =
    "INSERT INTO game_organisations (organisation, colour_count, minus_score, played_at, name, level, game_id,"
    " received_at)"
    " SELECT $6, colour_count, minus_score, played_at, name, level, id, $10 FROM games"
    " WHERE colour_count = $1 AND minus_score = -$3 AND played_at = $5 AND name = $2 AND level = $4"
    " AND organisation <> $6 ON CONFLICT DO NOTHING";

// Another server waiting this long for the write lock is stuck, not busy.
constexpr int BusyTimeoutMs = 5000;

[[noreturn]] void Fail(sqlite3* connection, const char* what)
{
    throw TStoreError(std::string("Cannot ") + what + ": " + FirstLine(sqlite3_errmsg(connection)));
}

// A new file is its owner's alone whatever the umask; SQLite gives its log
// files the mode of the file.
void CreateIfMissing(const std::string& file)
{
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0 && errno == EEXIST)
        return;
    if (descriptor < 0 || ::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) {
        const std::string reason = std::strerror(errno);
        if (descriptor >= 0)
            ::close(descriptor);
        throw TStoreError("Cannot open " + file + ": " + reason);
    }
    ::close(descriptor);
}

TConnection Open(const std::string& file)
{
    sqlite3* opened = nullptr;
    const int result = sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    TConnection connection(opened);
    if (result != SQLITE_OK)
        throw TStoreError("Cannot open " + file + ": "
                          + (opened ? FirstLine(sqlite3_errmsg(opened)) : std::string("out of memory")));
    sqlite3_busy_timeout(opened, BusyTimeoutMs);
    return connection;
}

TStatement Prepare(sqlite3* connection, const char* sql, const char* what)
{
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK)
        Fail(connection, what);
    return TStatement(prepared);
}

// A statement's run: reset and unbound when done, so that it holds no read
// transaction open (which would keep the log from being folded in) and no
// pointer to a parameter.
class TStep {
public:
    explicit TStep(sqlite3_stmt* statement) : FStatement(statement) {}
    ~TStep()
    {
        sqlite3_reset(FStatement);
        sqlite3_clear_bindings(FStatement);
    }
    TStep(const TStep&) = delete;
    TStep& operator=(const TStep&) = delete;

    int Next() { return sqlite3_step(FStatement); }

private:
    sqlite3_stmt* FStatement;
};

// The texts as the parameters $1, $2, ...: SQLite takes "$1" for a name, and
// numbers the names in the order they first appear in the statement. A text
// whose parameter the statement lacks is left out.
void BindTexts(sqlite3_stmt* statement, std::span<const std::string> texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "$" + std::to_string(i + 1);
        sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, name.c_str()), texts[i].data(),
                          static_cast<int>(texts[i].size()), SQLITE_STATIC);
    }
}

std::string_view Text(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

}

void TSqliteDatabase::TCloser::operator()(sqlite3* connection) const
{
    sqlite3_close_v2(connection);
}

void TSqliteDatabase::TFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

// Folds the log into the file twice a second on a connection of its own.
class TSqliteDatabase::TCheckpointer {
public:
    explicit TCheckpointer(const std::string& file) : FConnection(Open(file)), FThread([this] { Run(); }) {}

    ~TCheckpointer()
    {
        {
            const std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        FThread.join();
    }

    TCheckpointer(const TCheckpointer&) = delete;
    TCheckpointer& operator=(const TCheckpointer&) = delete;

private:
    void Run()
    {
        std::unique_lock lock(FMutex);
        while (!FWake.wait_for(lock, std::chrono::milliseconds(500), [this] { return FStop; })) {
            lock.unlock();
            // A checkpoint that cannot finish now (a reader in the way) folds
            // the rest in at the next one.
            sqlite3_exec(FConnection.get(), "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
            lock.lock();
        }
    }

    TConnection FConnection;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

TSqliteDatabase::TSqliteDatabase(const std::string& file, int version) : FFile(file)
{
    CreateIfMissing(file);
    FConnection = Open(file);
    struct stat opened {};
    if (::stat(file.c_str(), &opened) != 0)
        throw TStoreError("Cannot open " + file + ": " + std::strerror(errno));
    FDevice = opened.st_dev;
    FInode = opened.st_ino;
    // Turning on the write-ahead log waits for no busy time-out: another
    // connection opening the file just then makes it fail, for a moment.
    for (int attempt = 1;; ++attempt) {
        try {
            Run("PRAGMA journal_mode=WAL", "turn on the write-ahead log");
            break;
        } catch (const TStoreError&) {
            if (attempt == 100)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    Run("PRAGMA synchronous=FULL", "make commits durable");
    Run("PRAGMA wal_autocheckpoint=0", "leave the checkpoints to their thread");
    UpgradeSchema(*this, version);
    // An older schema, made for a test, is not written or read here.
    if (version != CurrentSchemaVersion)
        return;
    FInsert = Prepare(FConnection.get(), InsertGameSql, "prepare the insert");
    FLink = Prepare(FConnection.get(), LinkGameSql, "prepare the insert");
    for (int shape = 0; shape < GamesShapes; ++shape)
        FGames[shape] = Prepare(FConnection.get(), GamesSql(shape).c_str(), "prepare the page query");
    FLatest = Prepare(FConnection.get(), LatestSql.c_str(), "prepare the page query");
}

TSqliteDatabase::~TSqliteDatabase() = default;

std::vector<TAdded> TSqliteDatabase::AddAll(const std::vector<TScoreRow>& rows)
{
    if (FGone)
        throw TStoreError(GoneText());
    if (!FCheckpointer)
        FCheckpointer = std::make_unique<TCheckpointer>(FFile);
    std::vector<TAdded> added;
    added.reserve(rows.size());
    Begin("store the rows");
    try {
        const std::string receivedAt = ReceivedAt();
        for (const TScoreRow& row : rows)
            added.push_back(Insert(row, receivedAt));
        Run("COMMIT", "store the rows");
    } catch (const TStoreError&) {
        RollBack();
        throw;
    }
    CheckTheFileIsStillOurs();
    return added;
}

TAdded TSqliteDatabase::Insert(const TScoreRow& row, const std::string& receivedAt)
{
    const TGameFields fields = GameFields(row);
    std::array<std::string, std::tuple_size_v<TGameFields> + 1> parameters;
    std::copy(fields.begin(), fields.end(), parameters.begin());
    parameters.back() = receivedAt;
    Execute(FInsert.get(), parameters);
    if (sqlite3_changes(FConnection.get()) > 0)
        return TAdded::Stored;
    Execute(FLink.get(), parameters);
    return TAdded::AlreadyStored;
}

void TSqliteDatabase::Execute(sqlite3_stmt* statement, std::span<const std::string> parameters)
{
    BindTexts(statement, parameters);
    TStep step(statement);
    if (step.Next() != SQLITE_DONE)
        Fail(FConnection.get(), "store the rows");
}

void TSqliteDatabase::CheckTheFileIsStillOurs()
{
    struct stat now {};
    if (::stat(FFile.c_str(), &now) == 0 && now.st_dev == FDevice && now.st_ino == FInode)
        return;
    FGone = true;
    throw TStoreError(GoneText());
}

std::string TSqliteDatabase::GoneText() const
{
    return "The database file " + FFile + " was deleted or replaced; uploads are refused until a restart";
}

std::vector<TRankedRow> TSqliteDatabase::Games(const TGameQuery& query)
{
    return Read(FGames[GamesShape(query)].get(), GamesParameters(query), query.After ? query.After->Rank + 1 : 1);
}

std::vector<TRankedRow> TSqliteDatabase::Latest(int limit)
{
    return Read(FLatest.get(), {std::to_string(limit)}, 1);
}

// The page's rows, ranked from firstRank on.
std::vector<TRankedRow> TSqliteDatabase::Read(sqlite3_stmt* statement, const std::vector<std::string>& parameters,
                                              int firstRank)
{
    BindTexts(statement, parameters);
    TStep step(statement);
    std::vector<TRankedRow> rows;
    int result = SQLITE_ROW;
    while ((result = step.Next()) == SQLITE_ROW) {
        TPageColumns columns;
        for (std::size_t column = 0; column < columns.size(); ++column)
            columns[column] = Text(statement, static_cast<int>(column));
        rows.push_back(RankedRow(firstRank + static_cast<int>(rows.size()), columns));
    }
    if (result != SQLITE_DONE)
        Fail(FConnection.get(), "read the table");
    return rows;
}

// The file is still the one opened, and its schema can be read.
void TSqliteDatabase::Check()
{
    if (FGone)
        throw TStoreError(GoneText());
    CheckTheFileIsStillOurs();
    ReadSchemaVersion(*this);
}

int TSqliteDatabase::SchemaVersion()
{
    return ReadSchemaVersion(*this);
}

void TSqliteDatabase::Run(const std::string& sql, const char* what)
{
    if (sqlite3_exec(FConnection.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(FConnection.get(), what);
}

std::optional<int> TSqliteDatabase::Integer(const std::string& sql, const char* what)
{
    const TStatement statement = Prepare(FConnection.get(), sql.c_str(), what);
    TStep step(statement.get());
    const int result = step.Next();
    if (result == SQLITE_ROW)
        return sqlite3_column_type(statement.get(), 0) == SQLITE_NULL
            ? std::nullopt
            : std::optional<int>(sqlite3_column_int(statement.get(), 0));
    if (result != SQLITE_DONE)
        Fail(FConnection.get(), what);
    return std::nullopt;
}

void TSqliteDatabase::Begin(const char* what)
{
    Run("BEGIN IMMEDIATE", what);
}

void TSqliteDatabase::RollBack() noexcept
{
    // A failed rollback leaves the transaction to the connection's close;
    // the failure that led here is the one to report.
    if (!sqlite3_get_autocommit(FConnection.get()))
        sqlite3_exec(FConnection.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

TSqliteClaim::TSqliteClaim(const std::string& file)
{
    const std::string lock = file + ".lock";
    FDescriptor = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (FDescriptor < 0)
        throw TStoreError("Cannot open " + file + ": " + std::strerror(errno));
    if (::flock(FDescriptor, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    ::close(FDescriptor);
    if (error == EWOULDBLOCK)
        throw TStoreError(file + " is in use by another blokkari-server process");
    throw TStoreError("Cannot lock " + lock + ": " + std::strerror(error));
}

TSqliteClaim::~TSqliteClaim()
{
    ::close(FDescriptor);
}

namespace {

// One step of the whole file, within one read of the source: a consistent
// copy. The source is busy only for a moment (a log being recovered).
void CopyPages(sqlite3* source, sqlite3* copy)
{
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup)
        Fail(copy, "back up the database");
    int result = SQLITE_OK;
    for (int attempt = 0; attempt < 250; ++attempt) {
        result = sqlite3_backup_step(backup, -1);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE)
        throw TStoreError(std::string("Cannot back up the database: ") + sqlite3_errstr(result));
}

}

void BackUpSqlite(const std::string& file, const std::string& copy)
{
    const TConnection source = Open(file);
    std::error_code ignored;
    if (std::filesystem::equivalent(file, copy, ignored))
        throw TStoreError("Cannot back up " + file + " onto itself");
    // Written beside and renamed into place: nobody meets half a copy.
    std::string temporary = copy + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        throw TStoreError("Cannot write " + copy + ": " + std::strerror(errno));
    ::close(descriptor);
    try {
        TConnection written = Open(temporary);
        CopyPages(source.get(), written.get());
        // One file, its log folded in, which opens without any beside it.
        if (sqlite3_exec(written.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(written.get(), "back up the database");
        written.reset();
        // Left by an earlier copy's use, they would be taken for this one's.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            ::unlink((copy + suffix).c_str());
        if (::rename(temporary.c_str(), copy.c_str()) != 0)
            throw TStoreError("Cannot write " + copy + ": " + std::strerror(errno));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}
