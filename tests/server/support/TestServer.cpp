#include "support/TestServer.h"

TTestServer::TTestServer(TServerSettings settings, const std::string& address)
{
    settings.Log = [this](std::string_view line) {
        const std::lock_guard lock(FLogMutex);
        FLog.emplace_back(line);
    };
    FServer = std::make_unique<TScoreServer>(std::move(settings));
    FPort = FServer->Listen(address, 0);
    FServer->Open();
    FThread = std::thread([this] { FServer->Run(); });
}

TTestServer::~TTestServer()
{
    Stop();
}

void TTestServer::Stop()
{
    if (!FThread.joinable())
        return;
    FServer->Stop();
    FThread.join();
}

std::vector<std::string> TTestServer::LogLines() const
{
    const std::lock_guard lock(FLogMutex);
    return FLog;
}
