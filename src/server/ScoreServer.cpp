#include "server/ScoreServer.h"

#include "server/Pages.h"
#include "server/Protocol.h"
#include "server/ScoreStore.h"
#include "server/Windows1252.h"

#include <QDate>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <deque>
#include <stdexcept>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

constexpr qsizetype MaxRequestLine = 4096;
constexpr qsizetype MaxHeaderBytes = 16384;

// The methods Qt HTTP Server's parser takes; it drops any other without an answer.
bool IsParsedMethod(const QByteArray& method)
{
    static const QByteArray methods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE"};
    return std::find(std::begin(methods), std::end(methods), method) != std::end(methods);
}

bool IsTargetByte(char c)
{
    return c > ' ' && c < 127;
}

bool IsTokenByte(char c)
{
    return (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// An address as the log and the upload limit know it: IPv4 clients of a dual
// stack listener as plain IPv4.
QString ShownAddress(const QHostAddress& address)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

// The value of a header in a raw header block, or nothing.
std::optional<QByteArray> HeaderValue(const QByteArray& block, const QByteArray& name)
{
    for (const QByteArray& line : block.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

QByteArray AcceptOf(const QHttpServerRequest& request)
{
    return request.value("accept").toLower();
}

}

// What is known of one connection from its bytes: the request being read and
// the requests read whole that Qt HTTP Server has not handed over yet.
class TConnection : public QObject {
public:
    struct TRequestHead {
        QByteArray Method;
        QByteArray Target;
        QByteArray Version;
        bool Chunked = false;
        TClock::time_point Started;
    };

    enum TState { stLine, stHeaders, stBody, stIgnoring, stClosing };

    explicit TConnection(QTcpSocket* socket) : QObject(socket), Socket(socket) {}

    bool Idle() const { return State == stLine && Buffer.isEmpty() && Complete.empty(); }

    QTcpSocket* Socket;
    TState State = stLine;
    QByteArray Buffer;
    TRequestHead Current;
    qint64 BodyLeft = 0;
    std::deque<TRequestHead> Complete;
    // The request being answered.
    TRequestHead Answering;
    // The client of the request being answered, as the log shows it.
    QString Client;
    // Bytes Qt HTTP Server left unread after its last read.
    qint64 Leftover = 0;
    TClock::time_point LastActivity = TClock::now();
};

// Listening socket whose connections the server reads along with Qt HTTP Server.
class TListener : public QTcpServer {
public:
    explicit TListener(TScoreServer* server) : QTcpServer(server), FServer(server) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(static_cast<int>(descriptor));
            return;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FServer->Adopt(socket);
        addPendingConnection(socket);
    }

private:
    TScoreServer* FServer;
};

struct TScoreServer::TResponse {
    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray ContentType = "text/plain; charset=utf-8";
    QByteArray Body;
    QByteArray Headers;
};

TScoreServer::TScoreServer(TServerSettings settings, QObject* parent)
    : QAbstractHttpServer(parent), FSettings(std::move(settings)), FStore(std::make_unique<TScoreStore>(FSettings.Database)),
      FRateLimit(FSettings.UploadsPerMinute)
{
    const auto sweep = std::max<std::chrono::milliseconds>(FSettings.IdleTimeout / 4, std::chrono::milliseconds(50));
    FIdleSweep.setInterval(sweep);
    connect(&FIdleSweep, &QTimer::timeout, this, &TScoreServer::SweepIdle);
    FIdleSweep.start();
    FGrace.setSingleShot(true);
    connect(&FGrace, &QTimer::timeout, this, &TScoreServer::Finish);
}

TScoreServer::~TScoreServer()
{
    for (QTcpSocket* socket : FConnections.keys())
        socket->disconnect(this);
}

void TScoreServer::Log(const QByteArray& line) const
{
    if (FSettings.Log) {
        FSettings.Log(line);
        return;
    }
    const QByteArray whole = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, whole.constData(), static_cast<size_t>(whole.size()));
}

quint16 TScoreServer::Listen(const QHostAddress& address, quint16 port)
{
    auto* listener = new TListener(this);
    listener->setListenBacklogSize(1024);
    if (!listener->listen(address, port)) {
        const std::string reason = listener->errorString().toStdString();
        delete listener;
        throw std::runtime_error("Cannot listen on " + address.toString().toStdString() + ":" + std::to_string(port)
                                 + ": " + reason);
    }
    bind(listener);
    // After Qt HTTP Server's own handler, so that this one reads each
    // connection after its parser did.
    connect(listener, &QTcpServer::newConnection, this, &TScoreServer::AdoptAfterParser);
    return listener->serverPort();
}

void TScoreServer::Adopt(QTcpSocket* socket)
{
    auto* connection = new TConnection(socket);
    FConnections.insert(socket, connection);
    FAwaitingParser.push_back(socket);
    // Before the parser's handler: the bytes are still unread.
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] { Read(connection); });
    connect(socket, &QObject::destroyed, this, [this, socket] { Forget(socket); });
    if (FStopping)
        socket->disconnectFromHost();
}

void TScoreServer::AdoptAfterParser()
{
    for (QTcpSocket* socket : FAwaitingParser) {
        const auto found = FConnections.find(socket);
        if (found == FConnections.end())
            continue;
        TConnection* connection = found.value();
        connect(socket, &QTcpSocket::readyRead, this,
                [connection] { connection->Leftover = connection->Socket->bytesAvailable(); });
    }
    FAwaitingParser.clear();
}

void TScoreServer::Forget(QTcpSocket* socket)
{
    FConnections.remove(socket);
    std::erase(FAwaitingParser, socket);
    if (FStopping)
        QMetaObject::invokeMethod(this, &TScoreServer::CheckFinished, Qt::QueuedConnection);
}

void TScoreServer::Read(TConnection* connection)
{
    QTcpSocket* socket = connection->Socket;
    connection->LastActivity = TClock::now();
    if (connection->State == TConnection::stClosing) {
        socket->readAll();
        return;
    }
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    for (qsizetype i = std::min<qint64>(connection->Leftover, bytes.size()); i < bytes.size(); ++i) {
        switch (connection->State) {
        case TConnection::stLine:
            if (!ReadLineByte(connection, bytes[i]))
                return;
            break;
        case TConnection::stHeaders:
            if (!ReadHeaderByte(connection, bytes[i]))
                return;
            break;
        case TConnection::stBody:
            i += SkipBody(connection, bytes.size() - i) - 1;
            break;
        case TConnection::stIgnoring:
        case TConnection::stClosing:
            return;
        }
    }
}

namespace {

// For the log of a refused line: the method and the path, without the fields.
void NoteLongLine(TConnection::TRequestHead& head, const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    head.Method = line.left(std::min<qsizetype>(space < 0 ? 16 : space, 16));
    if (space > 0) {
        const qsizetype mark = line.indexOf('?', space);
        head.Target = line.mid(space + 1, std::min<qsizetype>(mark < 0 ? 64 : mark - space - 1, 64)) + "?...";
    }
}

}

bool TScoreServer::ReadLineByte(TConnection* connection, char c)
{
    if (connection->Buffer.isEmpty()) {
        if (c == '\r' || c == '\n')
            return true;
        connection->Current = {};
        connection->Current.Started = TClock::now();
    }
    if (c == '\n')
        return TakeRequestLine(connection);
    connection->Buffer += c;
    if (connection->Buffer.size() <= MaxRequestLine)
        return true;
    NoteLongLine(connection->Current, connection->Buffer);
    Refuse(connection, 414, "Request line too long");
    return false;
}

bool TScoreServer::TakeRequestLine(TConnection* connection)
{
    QByteArray line = connection->Buffer;
    connection->Buffer.clear();
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> parts = line.split(' ');
    TConnection::TRequestHead& head = connection->Current;
    if (parts.size() == 3) {
        head.Method = parts[0];
        head.Target = parts[1];
        head.Version = parts[2];
    }
    const bool tokenMethod = !head.Method.isEmpty()
        && std::all_of(head.Method.begin(), head.Method.end(), IsTokenByte);
    if (parts.size() != 3 || !tokenMethod || !head.Target.startsWith('/')
        || !std::all_of(head.Target.begin(), head.Target.end(), IsTargetByte)
        || (head.Version != "HTTP/1.1" && head.Version != "HTTP/1.0")) {
        Refuse(connection, 400, "Bad request line");
        return false;
    }
    if (!IsParsedMethod(head.Method)) {
        Refuse(connection, 405, "Method not allowed");
        return false;
    }
    connection->State = TConnection::stHeaders;
    return true;
}

bool TScoreServer::ReadHeaderByte(TConnection* connection, char c)
{
    connection->Buffer += c;
    if (connection->Buffer.size() > MaxHeaderBytes) {
        Refuse(connection, 431, "Request headers too large");
        return false;
    }
    const QByteArray& block = connection->Buffer;
    if (c != '\n' || !(block == "\n" || block == "\r\n" || block.endsWith("\n\n") || block.endsWith("\n\r\n")))
        return true;
    connection->Current.Chunked =
        HeaderValue(block, "transfer-encoding").value_or(QByteArray()).toLower().contains("chunked");
    connection->BodyLeft = HeaderValue(block, "content-length").value_or("0").toLongLong();
    connection->Buffer.clear();
    if (connection->Current.Chunked) {
        // Its end is the parser's to find; the connection closes after the answer.
        connection->Complete.push_back(connection->Current);
        connection->State = TConnection::stIgnoring;
    } else if (connection->BodyLeft > 0) {
        connection->State = TConnection::stBody;
    } else {
        connection->Complete.push_back(connection->Current);
        connection->State = TConnection::stLine;
    }
    return true;
}

qint64 TScoreServer::SkipBody(TConnection* connection, qint64 available)
{
    const qint64 skipped = std::min<qint64>(connection->BodyLeft, available);
    connection->BodyLeft -= skipped;
    if (connection->BodyLeft == 0) {
        connection->Complete.push_back(connection->Current);
        connection->State = TConnection::stLine;
    }
    return skipped;
}

void TScoreServer::Refuse(TConnection* connection, int status, const QByteArray& reason)
{
    connection->Answering = connection->Current;
    connection->Client.clear();
    if (connection->Answering.Started == TClock::time_point{})
        connection->Answering.Started = TClock::now();
    TResponse response;
    response.Status = status;
    response.Reason = reason;
    response.Body = reason + '\n';
    Send(connection, response, true);
    // Nothing of this connection reaches the parser any more.
    connection->State = TConnection::stClosing;
    connection->Socket->readAll();
}

bool TScoreServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const auto found = FConnections.find(socket);
    if (found == FConnections.end())
        return true;
    TConnection* connection = found.value();
    if (connection->State == TConnection::stClosing)
        return true;
    if (connection->Complete.empty()) {
        Refuse(connection, 400, "Bad request");
        return true;
    }
    connection->Answering = connection->Complete.front();
    connection->Complete.pop_front();
    const TConnection::TRequestHead& head = connection->Answering;
    const QByteArray connectionHeader = request.value("connection").toLower();
    const bool keepAlive = head.Version == "HTTP/1.1" ? !connectionHeader.contains("close")
                                                      : connectionHeader.contains("keep-alive");
    // Qt HTTP Server hands over one request of those that came in one read:
    // a client that sent the next before this answer sends it again.
    const bool pipelined = !connection->Complete.empty();
    connection->Client = Client(request);
    const TResponse response = Answer(*connection, request);
    Send(connection, response, !keepAlive || pipelined || head.Chunked || FStopping);
    return true;
}

void TScoreServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    const auto found = FConnections.find(socket);
    if (found != FConnections.end())
        Refuse(found.value(), 400, "Bad request");
}

TScoreServer::TResponse TScoreServer::Answer(const TConnection& connection, const QHttpServerRequest& request)
{
    const TConnection::TRequestHead& head = connection.Answering;
    const std::string_view target(head.Target.constData(), static_cast<std::size_t>(head.Target.size()));
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const bool readOnly = head.Method == "GET" || head.Method == "HEAD";
    auto refusal = [&request](int status, const QByteArray& reason) {
        TResponse response;
        response.Status = status;
        response.Reason = reason;
        if (AcceptOf(request).contains("text/html")) {
            response.ContentType = "text/html; charset=utf-8";
            response.Body = MessagePage(status, reason);
        } else {
            response.Body = reason + '\n';
        }
        return response;
    };
    auto notAllowed = [&](const QByteArray& allowed) {
        TResponse response = refusal(405, "Method not allowed");
        response.Headers += "Allow: " + allowed + "\r\n";
        return response;
    };
    if (path == "/") {
        if (!readOnly)
            return notAllowed("GET, HEAD");
        TResponse response;
        response.ContentType = "text/html; charset=utf-8";
        response.Body = IndexPage();
        return response;
    }
    if (path != ScriptPath)
        return refusal(404, "No such page");
    const std::vector<std::string_view> fields =
        mark == std::string_view::npos ? std::vector<std::string_view>{} : SplitFields(target.substr(mark + 1));
    if (fields.size() == UploadFields) {
        if (head.Method != "GET")
            return notAllowed("GET");
        return Upload(connection.Client, fields);
    }
    if (fields.size() == PageFields || fields.size() == OrganisationPageFields) {
        if (!readOnly)
            return notAllowed("GET, HEAD");
        return Page(request, fields);
    }
    return refusal(400, "Wrong number of fields");
}

TScoreServer::TResponse TScoreServer::Page(const QHttpServerRequest& request,
                                           const std::vector<std::string_view>& fields)
{
    TResponse response;
    const bool json = AcceptOf(request).contains("application/json");
    auto fail = [&](int status, const QByteArray& reason) {
        response.Status = status;
        response.Reason = reason;
        if (json) {
            response.ContentType = "application/json";
            response.Body = "{\"error\":\"" + reason + "\"}";
        } else {
            response.ContentType = "text/html; charset=utf-8";
            response.Body = MessagePage(status, reason);
        }
        return response;
    };
    const std::optional<int> colourCount = ColourCountField(fields[0]);
    if (!colourCount || *colourCount < MinColourCount || *colourCount > MaxColourCount)
        return fail(404, "Unknown colour count");
    std::optional<QString> organisation;
    if (fields.size() == OrganisationPageFields) {
        const std::optional<std::string> decoded = DecodeField(fields[1]);
        if (!decoded)
            return fail(400, "Malformed organisation");
        organisation = FromWindows1252(*decoded);
    }
    std::vector<TRankedRow> rows;
    try {
        rows = FStore->Best(*colourCount, organisation, PageRows);
    } catch (const TStoreError& error) {
        Log("database error: " + QByteArray(error.what()));
        return fail(503, "Database unavailable");
    }
    response.Headers += "Vary: Accept\r\n";
    if (json) {
        response.ContentType = "application/json";
        response.Body = TableJson(*colourCount, organisation, rows);
    } else {
        response.ContentType = "text/html; charset=utf-8";
        response.Body = TablePage(*colourCount, organisation, rows);
    }
    return response;
}

TScoreServer::TResponse TScoreServer::Upload(const QString& client, const std::vector<std::string_view>& fields)
{
    TResponse response;
    auto answer = [&](int status, const QByteArray& reason, const QByteArray& text) {
        response.Status = status;
        response.Reason = reason;
        response.Body = text + '\n';
        return response;
    };
    int retryAfter = 0;
    if (!FRateLimit.Take(client, TClock::now(), &retryAfter)) {
        response.Headers += "Retry-After: " + QByteArray::number(retryAfter) + "\r\n";
        return answer(429, "Too many uploads", "Too many uploads");
    }
    const TUploadReading reading = ReadUpload(fields, QDate::currentDate().year() + 1);
    if (const auto* refusal = std::get_if<TRefusal>(&reading))
        return answer(400, QByteArray::fromStdString(refusal->Reason), QByteArray::fromStdString(refusal->Reason));
    if (std::holds_alternative<TEmptyRow>(reading))
        return answer(200, "OK", "Empty row, not stored");
    try {
        const TScoreStore::TAdded added = FStore->Add(std::get<TScoreRow>(reading));
        return answer(200, "OK", added == TScoreStore::TAdded::Stored ? "Stored" : "Already stored");
    } catch (const TStoreError& error) {
        Log("database error: " + QByteArray(error.what()));
        return answer(503, "Database unavailable", "Database unavailable");
    }
}

void TScoreServer::Send(TConnection* connection, const TResponse& response, bool close)
{
    const TConnection::TRequestHead& head = connection->Answering;
    const bool html = response.ContentType.startsWith("text/html");
    QByteArray out;
    out.reserve(response.Body.size() + 400);
    out += "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + response.Reason + "\r\n";
    out += "Server: blokkari-server\r\nContent-Type: " + response.ContentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.Body.size()) + "\r\n";
    out += "Cache-Control: no-cache\r\nX-Content-Type-Options: nosniff\r\n";
    if (html)
        out += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
    out += response.Headers;
    if (close)
        out += "Connection: close\r\n";
    else if (head.Version == "HTTP/1.0")
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    if (head.Method != "HEAD")
        out += response.Body;
    QTcpSocket* socket = connection->Socket;
    socket->write(out);
    connection->LastActivity = TClock::now();

    const double milliseconds =
        std::chrono::duration<double, std::milli>(TClock::now() - head.Started).count();
    const QByteArray method = head.Method.isEmpty() ? QByteArray("-") : head.Method;
    QByteArray target = head.Target.isEmpty() ? QByteArray("-") : head.Target;
    if (head.Target.size() > 512)
        target = head.Target.left(head.Target.indexOf('?') < 0 ? 512 : head.Target.indexOf('?')) + "?...";
    else
        target = QByteArray::fromStdString(TargetForLog(target.toStdString()));
    const QString client = connection->Client.isEmpty() ? ShownAddress(socket->peerAddress()) : connection->Client;
    connection->Client.clear();
    Log(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + ' ' + client.toLatin1() + ' '
        + method + ' ' + target + ' ' + QByteArray::number(response.Status) + ' '
        + QByteArray::number(milliseconds, 'f', 3) + "ms");

    if (close) {
        connection->State = TConnection::stClosing;
        socket->disconnectFromHost();
    }
}

QString TScoreServer::Client(const QHttpServerRequest& request) const
{
    if (FSettings.BehindProxy) {
        const QByteArray forwarded = request.value("x-forwarded-for");
        if (!forwarded.isEmpty()) {
            const QHostAddress address(QString::fromLatin1(forwarded.split(',').last().trimmed()));
            if (!address.isNull())
                return address.toString();
        }
    }
    return ShownAddress(request.remoteAddress());
}

void TScoreServer::SweepIdle()
{
    const auto now = TClock::now();
    for (TConnection* connection : FConnections.values())
        if (now - connection->LastActivity > FSettings.IdleTimeout) {
            connection->State = TConnection::stClosing;
            connection->Socket->abort();
            connection->Socket->deleteLater();
        }
}

void TScoreServer::Stop(std::chrono::milliseconds grace)
{
    // Asked again with no grace, it stops at once.
    if (FStopping) {
        if (grace.count() == 0)
            Finish();
        return;
    }
    FStopping = true;
    for (QTcpServer* listener : servers())
        listener->close();
    for (TConnection* connection : FConnections.values())
        if (connection->Idle()) {
            connection->State = TConnection::stClosing;
            connection->Socket->disconnectFromHost();
        }
    FGrace.start(grace);
    CheckFinished();
}

void TScoreServer::CheckFinished()
{
    if (FStopping && FConnections.isEmpty())
        Finish();
}

void TScoreServer::Finish()
{
    if (FFinished)
        return;
    FFinished = true;
    FGrace.stop();
    FIdleSweep.stop();
    for (TConnection* connection : FConnections.values()) {
        connection->State = TConnection::stClosing;
        connection->Socket->abort();
        connection->Socket->deleteLater();
    }
    FStore->Close();
    emit Finished();
}
