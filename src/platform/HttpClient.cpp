#include "platform/HttpClient.h"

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
    for (const char c : target)
        if (!IsTargetByte(c))
            return std::nullopt;
    return TAddress{server->Host, server->Port.value_or(80), QByteArray::fromStdString(authority),
                    QByteArray::fromStdString(target)};
}

// The head of an answer: its status and how long a body follows, if it says.
struct THead {
    int Status = 0;
    std::string Reason;
    std::optional<qint64> ContentLength;
};

std::optional<THead> ParseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.front().trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/"))
        return std::nullopt;
    bool number = false;
    THead parsed{status[1].toInt(&number), {}, {}};
    if (!number)
        return std::nullopt;
    const qsizetype reasonAt = lines.front().indexOf(' ', lines.front().indexOf(' ') + 1);
    if (reasonAt > 0)
        parsed.Reason = lines.front().mid(reasonAt + 1).trimmed().toStdString();
    for (const QByteArray& line : lines.mid(1))
        if (line.toLower().startsWith("content-length:"))
            parsed.ContentLength = line.mid(15).trimmed().toLongLong();
    return parsed;
}

// A head larger than this is no answer of a high-score server.
constexpr qsizetype MaxHeadBytes = 64 * 1024;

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
        if (FHead) {
            FBodyBytes += data.size();
        } else {
            FHeadBytes += data;
            const qsizetype end = FHeadBytes.indexOf("\r\n\r\n");
            if (end < 0) {
                if (FHeadBytes.size() > MaxHeadBytes)
                    Finish("The server's answer is not HTTP");
                return;
            }
            FHead = ParseHead(FHeadBytes.left(end));
            if (!FHead)
                return Finish("The server's answer is not HTTP");
            FBodyBytes = FHeadBytes.size() - end - 4;
        }
        if (FHead->ContentLength && FBodyBytes >= *FHead->ContentLength)
            Answered();
    }

    void Closed()
    {
        if (FHead)
            Answered();
        else
            Finish("The server closed the connection without an answer");
    }

    void Answered()
    {
        if (FHead->Status >= 400)
            Finish(FHead->Reason.empty() ? "HTTP status " + std::to_string(FHead->Status) : FHead->Reason);
        else
            Finish(std::nullopt);
    }

    // The first outcome counts; a close that follows a failure changes nothing.
    void Finish(std::optional<std::string> failure)
    {
        if (FDone)
            return;
        FDone = true;
        FFailure = std::move(failure);
        FTimer.stop();
        FLoop.quit();
    }

    TAddress FAddress;
    std::chrono::milliseconds FTimeLimit;
    TcpConnection FConnection;
    QTimer FTimer;
    QEventLoop FLoop;
    QByteArray FHeadBytes;
    std::optional<THead> FHead;
    qint64 FBodyBytes = 0;
    bool FDone = false;
    std::optional<std::string> FFailure;
};

}

void HttpClient::Get()
{
    if (FBusy)
        throw Exception("Another request to the high-score server is still waiting for its answer");
    const std::optional<TAddress> address = ParseUrl(URL);
    if (!address)
        throw Exception("Not a valid address: " + URL);
    FBusy = true;
    const std::optional<std::string> failure = TExchange(*address, FTimeLimit).Run();
    FBusy = false;
    if (failure)
        throw Exception(*failure);
}
