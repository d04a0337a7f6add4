#include "server/DatabaseAddress.h"
#include "server/ScoreServer.h"
#include "server/ServerOptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <memory>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

void OnSignal(int number)
{
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

void Say(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// SIGTERM and SIGINT reach the event loop through a pipe: the first ends the
// server gently, a second at once.
bool CatchStopSignals()
{
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// The server listening as the options say, or nothing after saying why not.
std::unique_ptr<TScoreServer> StartServer(const TServerOptions& options, const TDatabaseAddress& database)
{
    TServerSettings settings;
    settings.Database = database;
    settings.UploadsPerMinute = options.UploadsPerMinute;
    settings.BehindProxy = options.BehindProxy;
    try {
        auto server = std::make_unique<TScoreServer>(settings);
        const quint16 port = server->Listen(options.Address, options.Port);
        const QString host = options.Address.protocol() == QAbstractSocket::IPv6Protocol
            ? QStringLiteral("[%1]").arg(options.Address.toString())
            : options.Address.toString();
        Say(QStringLiteral("blokkari-server: serving http://%1:%2/ with the database %3\n")
                .arg(host)
                .arg(port)
                .arg(database.Shown()));
        return server;
    } catch (const std::exception& failure) {
        Say(QStringLiteral("blokkari-server: %1\n").arg(QString::fromStdString(failure.what())));
        return nullptr;
    }
}

void StopOnSignals(QSocketNotifier& stopSignals, TScoreServer& server)
{
    QObject::connect(&stopSignals, &QSocketNotifier::activated, [&server, received = 0]() mutable {
        char bytes[16];
        while (::read(SignalPipe[0], bytes, sizeof bytes) > 0)
            ++received;
        if (!server.Stopping()) {
            Say(QStringLiteral("blokkari-server: stopping; answering the requests under way\n"));
            server.Stop();
        } else if (received > 1) {
            Say(QStringLiteral("blokkari-server: stopping now\n"));
            server.Stop(std::chrono::milliseconds(0));
            QCoreApplication::exit(1);
        }
    });
    QObject::connect(&server, &TScoreServer::Finished, [] {
        Say(QStringLiteral("blokkari-server: stopped; the database is closed\n"));
        QCoreApplication::quit();
    });
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<TServerOptions> options = ReadServerOptions(application.arguments().mid(1), &error);
    if (!options) {
        Say(QStringLiteral("blokkari-server: %1\nTry 'blokkari-server --help'.\n").arg(error));
        return 2;
    }
    if (options->Help) {
        std::fputs(ServerUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    const std::optional<TDatabaseAddress> database = ReadDatabaseAddress(options->Database, &error);
    if (!database) {
        Say(QStringLiteral("blokkari-server: %1\n").arg(error));
        return 2;
    }
    if (!CatchStopSignals()) {
        Say(QStringLiteral("blokkari-server: cannot make the signal pipe\n"));
        return 1;
    }
    const std::unique_ptr<TScoreServer> server = StartServer(*options, *database);
    if (!server)
        return 1;
    QSocketNotifier stopSignals(SignalPipe[0], QSocketNotifier::Read);
    StopOnSignals(stopSignals, *server);
    return application.exec();
}
