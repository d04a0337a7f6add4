#include "support/TestServer.h"

#include <QMetaObject>
#include <exception>
#include <future>

class TTestServer::TThread : public QThread {
public:
    TThread(TServerSettings settings) : FSettings(std::move(settings)) {}

    std::future<unsigned short> Started() { return FStarted.get_future(); }

    void StopServer()
    {
        QMetaObject::invokeMethod(FContext, [this] {
            if (FServer)
                FServer->Stop();
        });
    }

protected:
    void run() override
    {
        QObject context;
        FContext = &context;
        try {
            TScoreServer server(FSettings);
            const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
            FServer = &server;
            QObject::connect(&server, &TScoreServer::Finished, &context, [this] { exit(0); });
            FStarted.set_value(port);
            exec();
            FServer = nullptr;
        } catch (...) {
            FStarted.set_exception(std::current_exception());
        }
    }

private:
    TServerSettings FSettings;
    std::promise<unsigned short> FStarted;
    QObject* FContext = nullptr;
    TScoreServer* FServer = nullptr;
};

TTestServer::TTestServer(TServerSettings settings)
{
    settings.Log = [this](const QByteArray& line) {
        const std::lock_guard lock(FLogMutex);
        FLog.push_back(line.toStdString());
    };
    FThread = std::make_unique<TThread>(std::move(settings));
    std::future<unsigned short> started = FThread->Started();
    FThread->start();
    try {
        FPort = started.get();
    } catch (...) {
        FThread->wait();
        throw;
    }
}

TTestServer::~TTestServer()
{
    Stop();
}

void TTestServer::Stop()
{
    if (!FThread->isRunning())
        return;
    FThread->StopServer();
    FThread->wait();
}

std::vector<std::string> TTestServer::LogLines() const
{
    const std::lock_guard lock(FLogMutex);
    return FLog;
}
