#pragma once

#include "server/DatabaseAddress.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct pg_conn;

// A PostgreSQL server of its own: initdb and pg_ctl into a temporary folder,
// listening on a free port, as an unprivileged user (the Debian "postgres"
// one) when the process runs as root. It is stopped and its folder removed
// when the instance goes, and by a watchdog process when this process ends
// any other way (a crash, a kill, a test runner's time limit).
class TPostgres {
public:
    struct TSettings {
        // Off for tests: no fsync, no waiting for the write-ahead log.
        bool Durable = false;
        // The network namespace it runs in ("ip netns"); none for this process's.
        std::string Namespace{};
        // The address it listens on, and the tests and the servers connect to.
        std::string Host = "127.0.0.1";
        // Further clients it lets in with the password, as an address range
        // ("10.0.0.0/16"); the loopback ones always are.
        std::string Clients{};
    };

    explicit TPostgres(TSettings settings);
    ~TPostgres();
    TPostgres(const TPostgres&) = delete;
    TPostgres& operator=(const TPostgres&) = delete;

    // The one of a test binary, started when first asked for.
    static TPostgres& Shared();

    unsigned short Port() const { return FPort; }
    const std::string& Host() const { return FSettings.Host; }
    // The superuser and its password (host connections need it).
    static constexpr const char* User = "blokkari";
    const std::string& Password() const { return FPassword; }

    // A new, empty database; its name.
    std::string NewDatabase();
    // "postgresql://blokkari[:password]@host:port/database"
    std::string Url(const std::string& database, bool withPassword = true) const;
    TDatabaseAddress Address(const std::string& database) const;
    // Runs statements on the database as the superuser; raises std::runtime_error.
    void Execute(const std::string& database, const std::string& sql) const;
    // The first column of the query's rows.
    std::vector<std::string> Column(const std::string& database, const std::string& sql) const;

    // Fast: the sessions are ended and the server shuts down cleanly.
    // Immediate: it stops at once, as after a crash, and recovers at the next start.
    enum class TShutdown { Fast, Immediate };
    void Stop(TShutdown how = TShutdown::Fast);
    // Starts the stopped server again, on the same port.
    void Start();
    void Restart(TShutdown how = TShutdown::Fast);

    // A loopback port nothing listens on just now.
    static unsigned short FreeLoopbackPort();

private:
    void Run(const std::string& command, bool asServerUser) const;
    void StartWatchdog();

    TSettings FSettings;
    std::string FFolder;
    std::string FBin;
    std::string FUserPrefix;
    std::string FPassword;
    unsigned short FPort = 0;
    int FWatchdogPipe = -1;
    pid_t FWatchdog = -1;
    int FDatabases = 0;
    bool FRunning = false;
};

// A connection of its own to one of the server's databases, as the
// superuser, kept open: for a transaction a test holds open.
class TPostgresSession {
public:
    TPostgresSession(const TPostgres& server, const std::string& database);
    ~TPostgresSession();
    TPostgresSession(const TPostgresSession&) = delete;
    TPostgresSession& operator=(const TPostgresSession&) = delete;

    // Runs statements; raises std::runtime_error.
    void Execute(const std::string& sql);
    // The first column of the query's rows.
    std::vector<std::string> Column(const std::string& sql);

private:
    pg_conn* FConnection = nullptr;
};
