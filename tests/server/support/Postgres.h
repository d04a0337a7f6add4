#pragma once

#include "server/DatabaseAddress.h"

#include <string>
#include <sys/types.h>

// A PostgreSQL server of its own: initdb and pg_ctl into a temporary folder,
// listening on a free loopback port, as an unprivileged user (the Debian
// "postgres" one) when the process runs as root. It is stopped and its folder
// removed when the instance goes, and by a watchdog process when this process
// ends any other way (a crash, a kill, a test runner's time limit).
class TPostgres {
public:
    struct TSettings {
        // Off for tests: no fsync, no waiting for the write-ahead log.
        bool Durable = false;
    };

    explicit TPostgres(TSettings settings);
    ~TPostgres();
    TPostgres(const TPostgres&) = delete;
    TPostgres& operator=(const TPostgres&) = delete;

    // The one of a test binary, started when first asked for.
    static TPostgres& Shared();

    unsigned short Port() const { return FPort; }
    // The superuser and its password (host connections need it).
    static constexpr const char* User = "blokkari";
    const std::string& Password() const { return FPassword; }

    // A new, empty database; its name.
    std::string NewDatabase();
    // "postgresql://blokkari[:password]@127.0.0.1:port/database"
    std::string Url(const std::string& database, bool withPassword = true) const;
    TDatabaseAddress Address(const std::string& database) const;
    // Runs statements on the database as the superuser; raises std::runtime_error.
    void Execute(const std::string& database, const std::string& sql) const;

    void Stop();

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
