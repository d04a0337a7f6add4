#include "server/ScoreStore.h"

#include <QAtomicInt>
#include <condition_variable>
#include <mutex>
#include <QDateTime>
#include <QSqlError>
#include <QThread>
#include <QVariant>
#include <initializer_list>

namespace {

// A database of a later schema than this server's: no retry helps.
class TNewerSchema : public TStoreError {
public:
    using TStoreError::TStoreError;
};

// The steps from one schema version to the next; step i makes version i + 1.
const std::initializer_list<const char*> Steps[] = {
    {"CREATE TABLE scores ("
     " colour_count INTEGER NOT NULL,"
     " organisation TEXT NOT NULL,"
     " name TEXT NOT NULL,"
     " email TEXT NOT NULL,"
     " score INTEGER NOT NULL,"
     " level INTEGER NOT NULL,"
     " played_at TEXT NOT NULL,"
     " check_value INTEGER NOT NULL,"
     " received_at TEXT NOT NULL,"
     " PRIMARY KEY (colour_count, organisation, name, email, score, level, played_at))"},
    {"CREATE INDEX scores_by_rank ON scores (colour_count, score DESC, played_at, name)",
     "CREATE INDEX scores_by_organisation ON scores (colour_count, organisation, score DESC, played_at, name)"},
};
static_assert(std::size(Steps) == TScoreStore::CurrentVersion);

const char* const InsertSql =
    "INSERT INTO scores (colour_count, organisation, name, email, score, level, played_at, check_value, received_at)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING";
const char* const BestSql = "SELECT name, score, level, played_at, organisation FROM scores WHERE colour_count = ?"
                            " ORDER BY score DESC, played_at, name LIMIT ?";
const char* const BestOfOrganisationSql =
    "SELECT name, score, level, played_at, organisation FROM scores WHERE colour_count = ? AND organisation = ?"
    " ORDER BY score DESC, played_at, name LIMIT ?";

QString NewConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("blokkari-scores-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString FirstLine(const QString& text)
{
    return text.section(u'\n', 0, 0).trimmed();
}

// Qt SQL binds a null QString as NULL; an empty text is a text.
QString Text(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

void BindRow(QSqlQuery& query, const TScoreRow& row, const QString& receivedAt)
{
    query.bindValue(0, row.ColourCount);
    query.bindValue(1, Text(row.Organisation));
    query.bindValue(2, Text(row.Name));
    query.bindValue(3, Text(row.Email));
    query.bindValue(4, row.Score);
    query.bindValue(5, row.Level);
    query.bindValue(6, row.PlayedAt());
    query.bindValue(7, row.CheckValue);
    query.bindValue(8, receivedAt);
}

QString Now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// "YYYY-MM-DD hh:mm:ss" back into the row.
void ReadPlayedAt(const QString& text, TScoreRow& row)
{
    row.Year = text.mid(0, 4).toInt();
    row.Month = text.mid(5, 2).toInt();
    row.Day = text.mid(8, 2).toInt();
    row.Hour = text.mid(11, 2).toInt();
    row.Minute = text.mid(14, 2).toInt();
    row.Second = text.mid(17, 2).toInt();
}

}

class TScoreStore::TCheckpointer {
public:
    explicit TCheckpointer(const QString& file)
        : FThread(QThread::create([this, file] { Run(file); }))
    {
        FThread->start();
    }

    ~TCheckpointer()
    {
        {
            const std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        FThread->wait();
    }

private:
    void Run(const QString& file)
    {
        const QString name = NewConnectionName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
            if (db.open()) {
                QSqlQuery checkpoint(db);
                std::unique_lock lock(FMutex);
                while (!FWake.wait_for(lock, std::chrono::milliseconds(500), [this] { return FStop; })) {
                    lock.unlock();
                    checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                    checkpoint.finish();
                    lock.lock();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::unique_ptr<QThread> FThread;
};

TScoreStore::TScoreStore(const TDatabaseAddress& address, int version)
    : FAddress(address), FConnection(NewConnectionName())
{
    Open();
    // Servers starting together on one PostgreSQL database race to create the
    // schema; the loser's transaction fails and it reads the winner's.
    for (int attempt = 1;; ++attempt) {
        try {
            Migrate(version);
            break;
        } catch (const TNewerSchema&) {
            throw;
        } catch (const TStoreError&) {
            if (attempt == 5)
                throw;
            QThread::msleep(100 * attempt);
        }
    }
    Prepare();
    if (FAddress.Kind == TDatabaseAddress::SQLite)
        FCheckpointer = std::make_unique<TCheckpointer>(FAddress.File);
}

TScoreStore::~TScoreStore()
{
    Close();
}

void TScoreStore::Close()
{
    if (FClosed)
        return;
    FClosed = true;
    FCheckpointer.reset();
    FInsert.reset();
    FBest.reset();
    FBestOfOrganisation.reset();
    FDatabase.close();
    FDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnection);
}

void TScoreStore::Open()
{
    if (FAddress.Kind == TDatabaseAddress::SQLite) {
        FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
        FDatabase.setDatabaseName(FAddress.File);
        FDatabase.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    } else {
        FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnection);
        FDatabase.setHostName(FAddress.Host);
        FDatabase.setPort(FAddress.Port);
        FDatabase.setDatabaseName(FAddress.Database);
        FDatabase.setUserName(FAddress.User);
        FDatabase.setPassword(FAddress.Password);
        FDatabase.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=blokkari-server"));
    }
    if (!FDatabase.isValid())
        throw TStoreError("The Qt SQL driver for " + FAddress.Shown().toStdString() + " is not installed");
    if (!FDatabase.open())
        throw TStoreError("Cannot open " + FAddress.Shown().toStdString() + ": "
                          + FirstLine(FDatabase.lastError().text()).toStdString());
    if (FAddress.Kind == TDatabaseAddress::SQLite) {
        // Turning on the write-ahead log waits for no busy time-out: another
        // process opening the file just then makes it fail, for a moment.
        QSqlQuery pragma(FDatabase);
        for (const char* statement : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                       "PRAGMA wal_autocheckpoint=0"})
            for (int attempt = 1; !pragma.exec(QString::fromLatin1(statement)); ++attempt) {
                if (attempt == 100)
                    Fail(pragma.lastError(), statement);
                QThread::msleep(20);
            }
    } else {
        QSqlQuery quiet(FDatabase);
        quiet.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
}

void TScoreStore::Migrate(int version)
{
    BeginTransaction("begin the schema's transaction");
    try {
        QSqlQuery query(FDatabase);
        if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
            Fail(query.lastError(), "create the version table");
        if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next())
            Fail(query.lastError(), "read the schema version");
        const int found = query.value(0).isNull() ? 0 : query.value(0).toInt();
        query.finish();
        if (found > CurrentVersion)
            throw TNewerSchema("The database has schema version " + std::to_string(found) + "; this server knows up to "
                              + std::to_string(CurrentVersion));
        for (int step = found; step < version; ++step)
            for (const char* statement : Steps[step])
                if (!query.exec(QString::fromLatin1(statement)))
                    Fail(query.lastError(), "upgrade the schema");
        if (version > found) {
            if (!query.exec(QStringLiteral("DELETE FROM schema_version")))
                Fail(query.lastError(), "write the schema version");
            query.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
            query.bindValue(0, version);
            if (!query.exec())
                Fail(query.lastError(), "write the schema version");
        }
        Commit("commit the schema");
    } catch (...) {
        RollBack();
        throw;
    }
}

void TScoreStore::Prepare()
{
    FInsert.emplace(FDatabase);
    FBest.emplace(FDatabase);
    FBestOfOrganisation.emplace(FDatabase);
    FBest->setForwardOnly(true);
    FBestOfOrganisation->setForwardOnly(true);
    if (!FInsert->prepare(QString::fromLatin1(InsertSql)))
        Fail(FInsert->lastError(), "prepare the insert");
    if (!FBest->prepare(QString::fromLatin1(BestSql)))
        Fail(FBest->lastError(), "prepare the page query");
    if (!FBestOfOrganisation->prepare(QString::fromLatin1(BestOfOrganisationSql)))
        Fail(FBestOfOrganisation->lastError(), "prepare the page query");
}

void TScoreStore::EnsureOpen()
{
    if (FClosed)
        throw TStoreError("The database is closed");
    if (!FLost)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastReopen < std::chrono::seconds(1))
        throw TStoreError("The connection to the database is lost");
    FLastReopen = now;
    FInsert.reset();
    FBest.reset();
    FBestOfOrganisation.reset();
    FDatabase.close();
    if (!FDatabase.open())
        throw TStoreError("Cannot open " + FAddress.Shown().toStdString() + " again: "
                          + FirstLine(FDatabase.lastError().text()).toStdString());
    Prepare();
    FLost = false;
}

// A lost PostgreSQL connection does not come back by itself: probe it, and
// open it anew at the next call when the probe fails too. Inside a failed
// transaction PostgreSQL refuses every statement, so the probe waits for the
// rollback there.
void TScoreStore::ProbeConnection()
{
    if (FAddress.Kind == TDatabaseAddress::PostgreSQL && !FLost) {
        QSqlQuery probe(FDatabase);
        FLost = !FDatabase.isOpen() || !probe.exec(QStringLiteral("SELECT 1"));
    }
}

void TScoreStore::Fail(const QSqlError& error, const char* what)
{
    if (!FInTransaction)
        ProbeConnection();
    QString text = FirstLine(error.databaseText());
    if (text.isEmpty())
        text = FirstLine(error.driverText());
    throw TStoreError(std::string("Cannot ") + what + ": " + text.toStdString());
}

void TScoreStore::BeginTransaction(const char* what)
{
    if (!FDatabase.transaction())
        Fail(FDatabase.lastError(), what);
    FInTransaction = true;
}

void TScoreStore::Commit(const char* what)
{
    if (!FDatabase.commit())
        Fail(FDatabase.lastError(), what);
    FInTransaction = false;
}

void TScoreStore::RollBack()
{
    FDatabase.rollback();
    FInTransaction = false;
    ProbeConnection();
}

TScoreStore::TAdded TScoreStore::Add(const TScoreRow& row)
{
    EnsureOpen();
    BindRow(*FInsert, row, Now());
    if (!FInsert->exec())
        Fail(FInsert->lastError(), "store the row");
    const int added = FInsert->numRowsAffected();
    FInsert->finish();
    return added > 0 ? TAdded::Stored : TAdded::AlreadyStored;
}

int TScoreStore::AddAll(const std::vector<TScoreRow>& rows)
{
    EnsureOpen();
    BeginTransaction("begin a transaction");
    int stored = 0;
    try {
        const QString now = Now();
        for (const TScoreRow& row : rows) {
            BindRow(*FInsert, row, now);
            if (!FInsert->exec())
                Fail(FInsert->lastError(), "store the rows");
            stored += FInsert->numRowsAffected() > 0;
        }
        FInsert->finish();
        Commit("commit the rows");
    } catch (...) {
        RollBack();
        throw;
    }
    return stored;
}

std::vector<TRankedRow> TScoreStore::Best(int colourCount, const std::optional<QString>& organisation, int limit)
{
    EnsureOpen();
    QSqlQuery& query = organisation ? *FBestOfOrganisation : *FBest;
    int column = 0;
    query.bindValue(column++, colourCount);
    if (organisation)
        query.bindValue(column++, Text(*organisation));
    query.bindValue(column, limit);
    if (!query.exec())
        Fail(query.lastError(), "read the table");
    std::vector<TRankedRow> rows;
    rows.reserve(static_cast<std::size_t>(limit));
    while (query.next()) {
        TRankedRow ranked;
        ranked.Rank = static_cast<int>(rows.size()) + 1;
        ranked.Row.ColourCount = colourCount;
        ranked.Row.Name = query.value(0).toString();
        ranked.Row.Score = query.value(1).toInt();
        ranked.Row.Level = query.value(2).toInt();
        ReadPlayedAt(query.value(3).toString(), ranked.Row);
        ranked.Row.Organisation = query.value(4).toString();
        rows.push_back(std::move(ranked));
    }
    if (query.lastError().isValid())
        Fail(query.lastError(), "read the table");
    query.finish();
    return rows;
}

int TScoreStore::SchemaVersion()
{
    EnsureOpen();
    QSqlQuery query(FDatabase);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next())
        Fail(query.lastError(), "read the schema version");
    return query.value(0).toInt();
}
