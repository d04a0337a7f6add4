#include "support/Postgres.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The newest installed server's programs.
std::string PostgresBin()
{
    std::string best;
    int bestVersion = -1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string name = entry.path().filename().string();
        const int version = std::atoi(name.c_str());
        if (version > bestVersion && std::filesystem::exists(entry.path() / "bin" / "initdb")) {
            bestVersion = version;
            best = (entry.path() / "bin").string();
        }
    }
    if (best.empty())
        throw std::runtime_error("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb); "
                                 "`make test` installs the package postgresql");
    return best;
}

}

unsigned short TPostgres::FreeLoopbackPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}

TPostgres::TPostgres(TSettings settings) : FSettings(settings), FBin(PostgresBin())
{
    char pattern[] = "/tmp/blokkari-postgres-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    FFolder = pattern;
    StartWatchdog();

    // PostgreSQL refuses to run as root: then it runs as an unprivileged user
    // that owns its folder.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (!user)
            user = ::getpwnam("nobody");
        if (!user)
            throw std::runtime_error("running as root, and there is no user postgres or nobody to run PostgreSQL as");
        if (::chown(FFolder.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("chown " + FFolder + ": " + std::strerror(errno));
        FUserPrefix = "runuser -u " + std::string(user->pw_name) + " -- ";
    }
    std::random_device random;
    FPassword = "pw" + std::to_string(random()) + std::to_string(random());
    const std::string passwordFile = FFolder + "/password";
    std::ofstream(passwordFile) << FPassword << "\n";
    if (::geteuid() == 0) {
        struct stat folder {};
        ::stat(FFolder.c_str(), &folder);
        [[maybe_unused]] const int changed = ::chown(passwordFile.c_str(), folder.st_uid, folder.st_gid);
    }
    Run(FBin + "/initdb -D " + Quoted(FFolder + "/data") + " -U " + User + " --pwfile=" + Quoted(passwordFile)
            + " --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C -N",
        true);
    if (!FSettings.Clients.empty())
        std::ofstream(FFolder + "/data/pg_hba.conf", std::ios::app)
            << "host all all " << FSettings.Clients << " scram-sha-256\n";
    for (int attempt = 1;; ++attempt) {
        FPort = FreeLoopbackPort();
        try {
            Start();
            break;
        } catch (const std::runtime_error&) {
            if (attempt == 3)
                throw;
        }
    }
}

void TPostgres::Start()
{
    if (FRunning)
        return;
    std::string options = "-c listen_addresses=" + FSettings.Host + " -k " + FFolder + " -c max_connections=200";
    if (!FSettings.Durable)
        options += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // The server's sockets are made in its namespace; the rest of pg_ctl's
    // work goes through its files and signals, which need none.
    const std::string inNamespace =
        FSettings.Namespace.empty() ? std::string() : "ip netns exec " + Quoted(FSettings.Namespace) + " ";
    Run(inNamespace + FUserPrefix + FBin + "/pg_ctl -D " + Quoted(FFolder + "/data") + " -l " + Quoted(FFolder + "/log")
            + " -w -t 60 -o " + Quoted(options + " -p " + std::to_string(FPort)) + " start",
        false);
    FRunning = true;
}

void TPostgres::Restart(TShutdown how)
{
    Stop(how);
    Start();
}

TPostgres::~TPostgres()
{
    try {
        Stop();
    } catch (...) {
    }
    if (FWatchdogPipe >= 0) {
        ::close(FWatchdogPipe);
        int status = 0;
        ::waitpid(FWatchdog, &status, 0);
    }
}

TPostgres& TPostgres::Shared()
{
    static TPostgres shared(TSettings{});
    return shared;
}

// A process of its own session waits for this process's end of a pipe to
// close, however this process ends, then stops the server and removes the folder.
void TPostgres::StartWatchdog()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const std::string script = "cat >/dev/null; if [ -f " + Quoted(FFolder + "/data/postmaster.pid") + " ]; then "
        + (::geteuid() == 0 ? std::string("runuser -u \"$(stat -c %U ") + Quoted(FFolder) + ")\" -- " : std::string())
        + FBin + "/pg_ctl -D " + Quoted(FFolder + "/data") + " -m immediate -w stop; fi >/dev/null 2>&1; rm -rf "
        + Quoted(FFolder);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (child == 0) {
        ::setsid();
        ::dup2(ends[0], STDIN_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    FWatchdogPipe = ends[1];
    FWatchdog = child;
}

void TPostgres::Run(const std::string& command, bool asServerUser) const
{
    const std::string output = FFolder + "/command.out";
    const std::string line = (asServerUser ? FUserPrefix : std::string()) + command + " >" + Quoted(output) + " 2>&1";
    const int status = std::system(line.c_str());
    if (status != 0)
        throw std::runtime_error("PostgreSQL: `" + command + "` failed:\n" + ReadFile(output) + ReadFile(FFolder + "/log"));
}

void TPostgres::Stop(TShutdown how)
{
    if (!FRunning)
        return;
    FRunning = false;
    Run(FBin + "/pg_ctl -D " + Quoted(FFolder + "/data") + " -m " + (how == TShutdown::Fast ? "fast" : "immediate")
            + " -w stop",
        true);
}

std::string TPostgres::NewDatabase()
{
    const std::string name = "test" + std::to_string(++FDatabases);
    Execute("postgres", "CREATE DATABASE " + name);
    return name;
}

std::string TPostgres::Url(const std::string& database, bool withPassword) const
{
    const bool ipv6 = Host().find(':') != std::string::npos;
    return std::string("postgresql://") + User + (withPassword ? ":" + FPassword : std::string()) + "@"
        + (ipv6 ? "[" + Host() + "]" : Host()) + ":" + std::to_string(FPort) + "/" + database;
}

TDatabaseAddress TPostgres::Address(const std::string& database) const
{
    TDatabaseAddress address;
    address.Kind = TDatabaseAddress::PostgreSQL;
    address.User = User;
    address.Password = FPassword;
    address.Host = Host();
    address.Port = FPort;
    address.Database = database;
    return address;
}

void TPostgres::Execute(const std::string& database, const std::string& sql) const
{
    TPostgresSession(*this, database).Execute(sql);
}

std::vector<std::string> TPostgres::Column(const std::string& database, const std::string& sql) const
{
    return TPostgresSession(*this, database).Column(sql);
}

TPostgresSession::TPostgresSession(const TPostgres& server, const std::string& database)
{
    const std::string port = std::to_string(server.Port());
    const char* const keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* const values[] = {server.Host().c_str(), port.c_str(), database.c_str(), TPostgres::User,
                                  server.Password().c_str(), nullptr};
    FConnection = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(FConnection) != CONNECTION_OK) {
        const std::string reason = PQerrorMessage(FConnection);
        PQfinish(FConnection);
        throw std::runtime_error("PostgreSQL: cannot connect to " + database + ": " + reason);
    }
}

TPostgresSession::~TPostgresSession()
{
    PQfinish(FConnection);
}

void TPostgresSession::Execute(const std::string& sql)
{
    Column(sql);
}

std::vector<std::string> TPostgresSession::Column(const std::string& sql)
{
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(FConnection, sql.c_str()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL: " + sql + ": " + PQerrorMessage(FConnection));
    std::vector<std::string> values;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        values.emplace_back(PQgetvalue(result.get(), row, 0));
    return values;
}
