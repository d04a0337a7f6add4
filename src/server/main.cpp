/*
 * Runs the score server from the command line: reads the options, then prints the help or the
 * version, makes a backup, or serves until a signal stops it. To serve, it blocks the stop
 * signals, opens the server, and leaves the signals to a watching thread while the main thread
 * runs the server. The exit status is 2 for options or a database address that cannot be used, 1
 * for a failure or a stop that cut requests, and otherwise 0.
 */
#include "server/DatabaseAddress.h"
#include "server/Readiness.h"
#include "server/ScoreServer.h"
#include "server/ServerOptions.h"
#include "server/SqliteDatabase.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

void Say(const std::string& text)
{
    std::fputs(("blokkari-server: " + text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// SIGTERM, SIGINT and SIGHUP, blocked in every thread (the server's threads
// inherit the mask), so that only the one waiting for them takes them.
sigset_t BlockSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, number);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the other side has closed then fails with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    return signals;
}

TServerSettings SettingsOf(const TServerOptions& options, const TDatabaseAddress& database)
{
    TServerSettings settings;
    settings.Database = database;
    settings.UploadsPerMinute = options.UploadsPerMinute;
    settings.BehindProxy = options.BehindProxy;
    settings.MaxConnections = options.MaxConnections;
    settings.Threads = options.Threads;
    return settings;
}

std::string Url(const std::string& address, unsigned short port)
{
    const std::string host = address.find(':') == std::string::npos ? address : "[" + address + "]";
    return "http://" + host + ":" + std::to_string(port) + "/";
}

// --backup: a copy of a SQLite database, which a server may be writing meanwhile.
int BackUp(const TDatabaseAddress& database, const std::string& copy)
{
    if (database.Kind != TDatabaseAddress::SQLite) {
        Say("--backup copies a SQLite database; back up a PostgreSQL database with pg_dump");
        return 2;
    }
    try {
        BackUpSqlite(database.File, copy);
    } catch (const TStoreError& failure) {
        Say(failure.what());
        return 1;
    }
    Say("backed up " + database.File + " to " + copy);
    return 0;
}

// Takes the stop signals until the server finished: the first stops it
// gently, a second at once; SIGHUP changes nothing.
class TSignalWatch {
public:
    TSignalWatch(const sigset_t& signals, TScoreServer& server)
        : FSignals(signals), FThread([this, &server] { Watch(server); })
    {
    }

    // True when a second signal cut the requests under way.
    bool Finish()
    {
        // Set before the signal is sent, so that the thread finds it when it wakes and returns
        // instead of counting one more stop. The SIGTERM serves just to end its sigwait. Finish
        // must be called before the watch is destroyed, as destroying a std::thread not yet joined
        // ends the program.
        FFinished = true;
        pthread_kill(FThread.native_handle(), SIGTERM);
        FThread.join();
        return FCut;
    }

private:
    void Watch(TScoreServer& server)
    {
        for (int received = 0;;) {
            int number = 0;
            sigwait(&FSignals, &number);
            if (FFinished)
                return;
            // SIGHUP is left out of the count, so a SIGHUP followed by a SIGTERM still stops
            // gently.
            if (number == SIGHUP) {
                Say("SIGHUP ignored");
            } else if (++received == 1) {
                Say("stopping; answering the requests under way");
                NotifyStopping();
                server.Stop();
            } else {
                Say("stopping now");
                FCut = true;
                server.Stop(std::chrono::milliseconds(0));
            }
        }
    }

    const sigset_t FSignals;
    std::atomic<bool> FFinished = false;
    std::atomic<bool> FCut = false;
    // Declared last, as members are made in this order: the thread reads the signals and both
    // flags as soon as it starts.
    std::thread FThread;
};

}

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<TServerOptions> options = ReadServerOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        Say(error + "\nTry 'blokkari-server --help'.");
        return 2;
    }
    if (options->Help) {
        std::fputs(ServerUsage().c_str(), stdout);
        return 0;
    }
    if (options->Version) {
        std::fputs("blokkari-server " BLOKKARI_VERSION "\n", stdout);
        return 0;
    }
    const std::optional<TDatabaseAddress> database = ReadDatabaseAddress(options->Database, &error);
    if (!database) {
        Say(error);
        return 2;
    }
    // Done before the signals are blocked, so that Ctrl-C still ends a backup in the usual way.
    if (options->Backup)
        return BackUp(*database, *options->Backup);
    // Comes before the server is made, as a thread takes over the mask of the one that starts it.
    const sigset_t signals = BlockSignals();
    TScoreServer server(SettingsOf(*options, *database));
    try {
        const unsigned short port = server.Listen(options->Address, options->Port);
        server.Open();
        // Shows the port that Listen returned, not the one in the options.
        const std::string serving = "serving " + Url(options->Address, port) + " with the database " + database->Shown();
        Say(serving);
        NotifyReady(serving);
    } catch (const std::exception& failure) {
        Say(failure.what());
        return 1;
    }
    // A stop signal sent while the server was opening has stayed pending, being blocked, and is
    // taken as soon as this thread waits.
    TSignalWatch watch(signals, server);
    server.Run();
    const bool cut = watch.Finish();
    Say("stopped; the database is closed");
    return cut ? 1 : 0;
}
