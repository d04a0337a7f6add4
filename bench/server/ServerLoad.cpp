// Load on blokkari-server: 64 concurrent keep-alive clients, each sending
// transmits of 20 uploads (4 new rows, 16 repeated, as the game sends its whole
// table every time) to a server process on a loopback port, for a fixed count;
// uploads per second and the 50th and 99th percentile latency, for SQLite and
// for PostgreSQL. Then the time to answer the page of a table of 100,000 rows.
//
// PostgreSQL is measured with one server process and with several sharing it.
//
//   build/bin/blokkari_server_load [--clients N] [--transmits N] [--rows N] [--postgres-servers N] [--sqlite-only]

#include "rules/CheckValue.h"
#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/Protocol.h"
#include "server/ScoreStore.h"
#include "support/HttpConnection.h"
#include "support/Postgres.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TSettings {
    int Clients = 64;
    int Transmits = 25;
    int PageTableRows = 100000;
    bool SqliteOnly = false;
    // PostgreSQL is also measured with this many server processes sharing it,
    // the clients spread over them as a reverse proxy would.
    int PostgresServers = 4;
};

constexpr int RowsPerTransmit = 20;
constexpr int NewRowsPerTransmit = 4;
constexpr int LoadColours = 5;
// Differs from LoadColours, so the rows uploaded during the load do not carry the colour count
// whose page is timed afterwards.
constexpr int PageColours = 7;

// Row i of client c's table: a score of its own, so rows differ.
THighScoreEntry ClientRow(int client, int i)
{
    THighScoreEntry row{};
    std::snprintf(row.Name, sizeof row.Name, "Player %d", client);
    std::snprintf(row.Email, sizeof row.Email, "player%d@example.org", client);
    row.Score = 1000000 - i;
    // The remainders keep the fields in range for i of 0 or more: row 30 gets level 4, month 7,
    // day 3, hour 6 and second 30. A negative i could give a month or day below 1, so
    // TransmitRequests does not ask for one.
    row.Level = 1 + i % 9;
    row.Year = 2024;
    row.Month = 1 + i % 12;
    row.Day = 1 + i % 28;
    row.Hour = i % 24;
    row.Minute = i % 60;
    row.Second = (i * 7) % 60;
    // Comes last, as it is computed from the filled row, and with the same colour count that
    // TransmitRequests puts into the request.
    row.CheckValue = CheckValue(CheckFieldsOf(row, LoadColours));
    return row;
}

// Transmit t of the client: rows 4t - 16 .. 4t + 3 of its table, the four last
// new; before the table has 20 rows, the game's unfilled rows fill it.
std::vector<std::string> TransmitRequests(int client, int transmit)
{
    const std::string common = UploadCommonPart(std::string(ScriptPath) + "?", std::to_string(LoadColours),
                                                "Club " + std::to_string(client % 8));
    std::vector<std::string> requests;
    // For transmit 0 newest is 3 and the loop runs from -16 to 3: 16 unfilled rows and 4 real
    // ones. Transmit 4 is the first full one with rows 0 to 19, and transmit 5 sends 4 to 23, of
    // which 4 to 19 went before.
    const int newest = NewRowsPerTransmit * transmit + NewRowsPerTransmit - 1;
    for (int i = newest - RowsPerTransmit + 1; i <= newest; ++i) {
        const THighScoreEntry row = i < 0 ? THighScoreEntry{} : ClientRow(client, i);
        requests.push_back("GET " + common + UploadEntryPart(row, "player@example.net")
                           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nPragma: no-cache\r\n\r\n");
    }
    return requests;
}

// blokkari-server as a process, its access log into a file.
class TServerProcess {
public:
    // Returns only once the server accepts a connection on the port, so the caller can connect at
    // once; otherwise it throws. The destructor below does not run after a throw here, but that of
    // FProcess does, and it kills a child still running.
    TServerProcess(const std::string& database, const std::filesystem::path& log, unsigned short port)
    {
        FProcess.setStandardErrorFile(QString::fromStdString(log.string()));
        FProcess.setStandardOutputFile(QProcess::nullDevice());
        FProcess.start(QStringLiteral(BLOKKARI_SERVER_PROGRAM),
                       {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--database"),
                        QString::fromStdString(database), QStringLiteral("--uploads-per-minute"), QStringLiteral("0")});
        if (!FProcess.waitForStarted())
            throw std::runtime_error("blokkari-server did not start");
        // A started process is not yet listening, so the port is tried every 20 ms for up to about
        // 20 seconds.
        const auto end = TClock::now() + std::chrono::seconds(20);
        for (;;) {
            try {
                THttpConnection probe(port);
                return;
            } catch (const std::runtime_error&) {
                if (TClock::now() > end || FProcess.state() == QProcess::NotRunning)
                    throw std::runtime_error("blokkari-server does not answer; see " + log.string());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    // Asks with SIGTERM first and kills only a server still running after 15 seconds. It waits for
    // the end, so that Measure does not go on to the next servers while this one is still closing
    // down.
    ~TServerProcess()
    {
        ::kill(static_cast<pid_t>(FProcess.processId()), SIGTERM);
        if (!FProcess.waitForFinished(15000))
            FProcess.kill();
        FProcess.waitForFinished();
    }

private:
    QProcess FProcess;
};

// Picks the value that would stand at index fraction * size if the values were sorted: of 300
// values, 0.5 takes index 150 and 0.99 index 297. It reorders the caller's vector, which does not
// disturb a second call, since the result does not depend on the order.
double Percentile(std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0;
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// Uploads counts the answers read whatever their status, Failures those among them other than 200.
// Seconds is the wall time of the whole run; P50 and P99 are milliseconds.
struct TLoadResult {
    long Uploads = 0;
    long Failures = 0;
    double Seconds = 0;
    double P50 = 0;
    double P99 = 0;
};

// Runs one thread and one connection per client, each request going out after the answer to the
// last. The ports must not be empty, as clients are dealt out by remainder: with four ports,
// client 5 uses ports[1]. firstClient shifts the numbers the rows are made from, not the choice of
// port.
TLoadResult RunLoad(const std::vector<unsigned short>& ports, const TSettings& settings, int firstClient = 0)
{
    // Built before the clock starts, so that the cost of making rows and check values stays out of
    // the figures. The defaults give 64 * 25 * 20 = 32000 requests held in memory.
    std::vector<std::vector<std::string>> requests(static_cast<std::size_t>(settings.Clients));
    for (int client = 0; client < settings.Clients; ++client)
        for (int transmit = 0; transmit < settings.Transmits; ++transmit)
            for (std::string& request : TransmitRequests(firstClient + client, transmit))
                requests[static_cast<std::size_t>(client)].push_back(std::move(request));

    // Each thread writes only to its own inner vector, and the outer one is not resized while they
    // run, so no lock is needed. The failure count is shared and therefore atomic.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(settings.Clients));
    std::atomic<long> failures{0};
    // One more than the clients, for the main thread, which starts the clock when the barrier
    // opens.
    std::barrier start(settings.Clients + 1);
    std::vector<std::thread> clients;
    for (int client = 0; client < settings.Clients; ++client)
        clients.emplace_back([&, client] {
            std::vector<double>& mine = latencies[static_cast<std::size_t>(client)];
            mine.reserve(requests[static_cast<std::size_t>(client)].size());
            // Connected before the barrier, so connection set-up is not part of a latency or of
            // Seconds.
            THttpConnection connection(ports[static_cast<std::size_t>(client) % ports.size()], std::chrono::seconds(30));
            start.arrive_and_wait();
            for (const std::string& request : requests[static_cast<std::size_t>(client)]) {
                const auto sent = TClock::now();
                connection.Send(request);
                const THttpAnswer answer = connection.Read();
                mine.push_back(std::chrono::duration<double, std::milli>(TClock::now() - sent).count());
                if (answer.Status != 200)
                    ++failures;
            }
        });
    start.arrive_and_wait();
    const auto began = TClock::now();
    for (std::thread& client : clients)
        client.join();
    TLoadResult result;
    result.Seconds = std::chrono::duration<double>(TClock::now() - began).count();
    std::vector<double> all;
    for (const std::vector<double>& mine : latencies)
        all.insert(all.end(), mine.begin(), mine.end());
    result.Uploads = static_cast<long>(all.size());
    result.Failures = failures;
    result.P50 = Percentile(all, 0.50);
    result.P99 = Percentile(all, 0.99);
    return result;
}

// Writes through TScoreStore directly rather than by uploads. The store is local, so it is gone
// before Measure starts a server on the same database.
void FillPageTable(const TDatabaseAddress& address, int rows)
{
    TScoreStore store(address);
    std::vector<TScoreRow> batch;
    for (int i = 0; i < rows; ++i) {
        TScoreRow row;
        row.ColourCount = PageColours;
        // Fifty schools share the rows: of 100000 rows, "School 7", which Measure asks for by
        // name, has 2000.
        row.Organisation = QStringLiteral("School %1").arg(i % 50);
        row.Name = QStringLiteral("Pupil %1").arg(i);
        row.Email = QStringLiteral("pupil%1@example.org").arg(i);
        // Spreads the scores so that rows are not added in score order: row 63 gets 498897 and row
        // 64 gets 6816. 7919 shares no factor with 500000, so the 100000 default rows have
        // different scores.
        row.Score = (i * 7919) % 500000;
        row.Level = 1 + i % 12;
        row.Year = 2000 + i % 25;
        row.Month = 1 + i % 12;
        row.Day = 1 + i % 28;
        row.Hour = i % 24;
        row.Minute = i % 60;
        row.Second = i % 60;
        batch.push_back(row);
        if (batch.size() == 10000) {
            store.AddAll(batch);
            batch.clear();
        }
    }
    store.AddAll(batch);
}

struct TPageResult {
    double Median = 0;
    double P99 = 0;
    std::size_t Bytes = 0;
};

// Times 300 requests one after the other on one connection, after 20 untimed ones that keep the
// first, colder requests out of the figures. A timed answer other than 200 throws, which ends the
// benchmark.
TPageResult TimePage(unsigned short port, const std::string& target)
{
    THttpConnection connection(port);
    for (int i = 0; i < 20; ++i)
        connection.Get(target);
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int i = 0; i < 300; ++i) {
        const auto sent = TClock::now();
        const THttpAnswer page = connection.Get(target);
        times.push_back(std::chrono::duration<double, std::milli>(TClock::now() - sent).count());
        bytes = page.Body.size();
        if (page.Status != 200)
            throw std::runtime_error("the page answered " + std::to_string(page.Status));
    }
    return {Percentile(times, 0.5), Percentile(times, 0.99), bytes};
}

void PrintLoad(const std::string& name, const TLoadResult& load)
{
    std::printf("%-24s %ld uploads in %.2f s: %.0f uploads/s, p50 %.2f ms, p99 %.2f ms%s\n", name.c_str(), load.Uploads,
                load.Seconds, load.Uploads / load.Seconds, load.P50, load.P99,
                load.Failures ? (" (" + std::to_string(load.Failures) + " not answered 200)").c_str() : "");
    std::fflush(stdout);
}

// The address and the database string name the same database, once for the store that fills it and
// once for the server's command line. The table is filled first, so the load too runs against a
// database already holding those rows.
void Measure(const char* name, const TDatabaseAddress& address, const std::string& database,
             const std::filesystem::path& folder, const TSettings& settings, int servers)
{
    const auto filling = TClock::now();
    FillPageTable(address, settings.PageTableRows);
    const double filled = std::chrono::duration<double>(TClock::now() - filling).count();
    const unsigned short port = TPostgres::FreeLoopbackPort();
    {
        // The block stops this server at its end, before the servers sharing the database start.
        TServerProcess server(database, folder / (std::string(name) + "-access.log"), port);
        PrintLoad(std::string(name) + ", 1 server", RunLoad({port}, settings));
        TPageResult page = TimePage(port, std::string(ScriptPath) + "?" + std::to_string(PageColours));
        std::printf("%-24s page of a %d-row table: median %.2f ms, p99 %.2f ms (%zu bytes; table filled in %.1f s)\n",
                    name, settings.PageTableRows, page.Median, page.P99, page.Bytes, filled);
        // In percent-encoding %20 is a space and %37 the digit 7, so this asks for "School 7".
        page = TimePage(port, std::string(ScriptPath) + "?" + std::to_string(PageColours) + "?School%20%37");
        std::printf("%-24s page of one organisation in it: median %.2f ms, p99 %.2f ms\n", name, page.Median, page.P99);
        std::fflush(stdout);
    }
    if (servers <= 1)
        return;
    // Held by pointer, because a QProcess can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<TServerProcess>> processes;
    std::vector<unsigned short> ports;
    for (int i = 0; i < servers; ++i) {
        // The constructor below waits until its server answers, so this port is in use before the
        // next free one is sought.
        ports.push_back(TPostgres::FreeLoopbackPort());
        processes.push_back(std::make_unique<TServerProcess>(
            database, folder / (std::string(name) + "-access-" + std::to_string(i) + ".log"), ports.back()));
    }
    // This run's clients are numbered after the first run's: their new rows are new again.
    PrintLoad(std::string(name) + ", " + std::to_string(servers) + " servers", RunLoad(ports, settings, settings.Clients));
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TSettings settings;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // A missing value or one that is not a number becomes 0, fails the value > 0 tests and
        // leads to the usage text. The ++i in a branch steps over the value it used.
        const int value = i + 1 < arguments.size() ? arguments[i + 1].toInt() : 0;
        if (name == QLatin1String("--clients") && value > 0)
            settings.Clients = value, ++i;
        else if (name == QLatin1String("--transmits") && value > 0)
            settings.Transmits = value, ++i;
        else if (name == QLatin1String("--rows") && value > 0)
            settings.PageTableRows = value, ++i;
        else if (name == QLatin1String("--postgres-servers") && value > 0)
            settings.PostgresServers = value, ++i;
        else if (name == QLatin1String("--sqlite-only"))
            settings.SqliteOnly = true;
        else {
            const bool help = name == QLatin1String("--help");
            std::fprintf(help ? stdout : stderr,
                         "Usage: blokkari_server_load [--clients N] [--transmits N] [--rows N] [--postgres-servers N] "
                         "[--sqlite-only]\n"
                         "  --clients N           concurrent keep-alive clients (64)\n"
                         "  --transmits N         transmits of 20 uploads each client sends (25)\n"
                         "  --rows N              rows of the table whose page is timed (100000)\n"
                         "  --postgres-servers N  server processes sharing PostgreSQL in its second run (4)\n"
                         "  --sqlite-only         no PostgreSQL\n");
            return help ? 0 : 2;
        }
    }
    std::printf("blokkari-server under load: %d keep-alive clients, %d transmits of %d uploads each "
                "(%d new rows, %d repeated), %u cores\n",
                settings.Clients, settings.Transmits, RowsPerTransmit, NewRowsPerTransmit,
                RowsPerTransmit - NewRowsPerTransmit, std::thread::hardware_concurrency());
    std::fflush(stdout);
    try {
        // Outlives both measurements and the PostgreSQL object below, as locals are destroyed in
        // reverse order.
        const TempFolder folder;
        const std::string file = (folder.Path() / "scores.sqlite").string();
        TDatabaseAddress sqlite;
        sqlite.File = QString::fromStdString(file);
        Measure("SQLite", sqlite, file, folder.Path(), settings, 1);
        if (!settings.SqliteOnly) {
            // A durable PostgreSQL: fsync and a synchronous commit, as installed.
            TPostgres postgres(TPostgres::TSettings{true});
            const std::string database = postgres.NewDatabase();
            Measure("PostgreSQL", postgres.Address(database), postgres.Url(database), folder.Path(), settings,
                    settings.PostgresServers);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "blokkari_server_load: %s\n", failure.what());
        return 1;
    }
    return 0;
}
