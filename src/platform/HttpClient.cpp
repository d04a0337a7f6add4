/*
 * Turns one URL into one GET and waits for its outcome in a local event loop. Get parses the
 * address and runs a TExchange, whose connection callbacks send the request and feed the arriving
 * bytes to a THttpAnswer. The answer's verdict, a network error, a closed connection and the timer
 * all end in Finish, which keeps the first outcome and leaves the loop. Get then throws the
 * reason, if there is one.
 */
#include "platform/HttpClient.h"

#include "platform/HttpAnswer.h"
#include "platform/TcpConnection.h"
#include "rules/Exception.h"
#include "rules/Upload.h"

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <optional>

namespace {

struct TAddress {
    std::string Host;
    std::uint16_t Port = 0;
    QByteArray Authority;
    QByteArray Target;
};

bool IsTargetByte(char c)
{
    return c > ' ' && c < 127;
}

std::optional<TAddress> ParseUrl(const std::string& url)
{
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0)
        return std::nullopt;
    const std::size_t slash = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), slash - scheme.size());
    const std::string target = slash == std::string::npos ? "/" : url.substr(slash);
    const std::optional<TServerAddress> server = ParseServerAddress(authority);
    if (!server)
        return std::nullopt;
    // A blank or line break would end the target early and spill the rest into the request line or
    // the headers.
    for (const char c : target)
        if (!IsTargetByte(c))
            return std::nullopt;
    return TAddress{server->Host, server->Port.value_or(80), QByteArray::fromStdString(authority),
                    QByteArray::fromStdString(target)};
}

// One GET from its connection to its answer, or to the reason it failed.
class TExchange : public QObject {
public:
    TExchange(const TAddress& address, std::chrono::milliseconds timeLimit)
        : FAddress(address), FTimeLimit(timeLimit),
          FConnection({[this] { SendRequest(); }, [this](const QByteArray& data) { Receive(data); },
                       [this] { Closed(); }, [this](const std::string& reason) { Finish(reason); }})
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            Finish("No answer from " + FAddress.Authority.toStdString() + " within "
                   + QString::number(FTimeLimit.count() / 1000.0).toStdString() + " seconds");
        });
        FTimer.setSingleShot(true);
    }

    // The reason of a failure, or nothing when the server answered below 400.
    std::optional<std::string> Run()
    {
        // The timer starts first, so the limit covers connecting too. If connecting fails at once,
        // Finish has already run, and its quit has no effect on a loop not yet started; FDone is
        // therefore checked before exec.
        FTimer.start(FTimeLimit);
        FConnection.ConnectToHost(FAddress.Host, FAddress.Port);
        if (!FDone)
            FLoop.exec();
        // A loop left before the answer was in: the program is closing.
        return FDone ? FFailure : std::optional<std::string>("The request was cancelled");
    }

private:
    void SendRequest()
    {
        FConnection.Write("GET " + FAddress.Target + " HTTP/1.1\r\nHost: " + FAddress.Authority
                          + "\r\nPragma: no-cache\r\nConnection: close\r\n\r\n");
    }

    void Receive(const QByteArray& data)
    {
        FAnswer.Receive(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        if (FAnswer.Done())
            Finish(FAnswer.Failure());
    }

    void Closed()
    {
        FAnswer.Closed();
        Finish(FAnswer.Failure());
    }

    // The first outcome counts, and the connection ends with it: nothing more is read.
    void Finish(std::optional<std::string> failure)
    {
        if (FDone)
            return;
        // Set before Close, so that a callback raised by closing finds the outcome decided and
        // changes nothing.
        FDone = true;
        FFailure = std::move(failure);
        FConnection.Close();
        FTimer.stop();
        FLoop.quit();
    }

    TAddress FAddress;
    std::chrono::milliseconds FTimeLimit;
    TcpConnection FConnection;
    QTimer FTimer;
    QEventLoop FLoop;
    THttpAnswer FAnswer;
    bool FDone = false;
    std::optional<std::string> FFailure;
};

}

void HttpClient::Get()
{
    // The local loop goes on handling events, so a click can call Get again before the first call
    // returns.
    if (FBusy)
        throw Exception("Another request to the high-score server is still waiting for its answer");
    const std::optional<TAddress> address = ParseUrl(URL);
    if (!address)
        throw Exception("Not a valid address: " + URL);
    FBusy = true;
    const std::optional<std::string> failure = TExchange(*address, FTimeLimit).Run();
    // Cleared before the throw, so that a failed request does not block the next one.
    FBusy = false;
    if (failure)
        throw Exception(*failure);
}
