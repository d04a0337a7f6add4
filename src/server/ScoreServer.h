#pragma once

#include "server/DatabaseAddress.h"
#include "server/RateLimit.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QTcpSocket;
class TConnection;
class TScoreStore;

struct TServerSettings {
    TDatabaseAddress Database;
    // Uploads a minute from one client address before 429; 0 for no limit.
    int UploadsPerMinute = 600;
    // Behind a reverse proxy the client is the last address of X-Forwarded-For.
    bool BehindProxy = false;
    // Where each log line goes, without its line end: standard error when empty.
    std::function<void(const QByteArray&)> Log;
    // A connection with nothing under way for this long is closed.
    std::chrono::milliseconds IdleTimeout{30000};
};

// The high-score server on Qt HTTP Server: the game's uploads into the score
// store, the tables' pages out of it. One thread; every request is answered
// where Qt HTTP Server hands it over.
//
// Qt HTTP Server gives the request target only as a QUrl, which rewrites
// percent escapes ("%35" becomes "5", "%G1" becomes "%25G1"), while the
// protocol tells a valid field from a malformed one by exactly those bytes.
// So each connection's bytes are also read as they arrive, before Qt HTTP
// Server parses them, for the request line as it was sent; that reader also
// refuses what the parser would drop without an answer (a request line over
// 4 KB: 414; an unknown method: 405). The status line is written here too,
// since its reason phrase is what the game shows.
class TScoreServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Opens the database (its schema created or upgraded); raises TStoreError.
    explicit TScoreServer(TServerSettings settings, QObject* parent = nullptr);
    ~TScoreServer() override;

    // Listens on the address; returns the port (the chosen one for port 0).
    // Raises std::runtime_error when it cannot.
    quint16 Listen(const QHostAddress& address, quint16 port);

    // The end: takes no new connection, closes the idle ones, answers the
    // requests under way and closes their connections, then closes the
    // database and emits Finished. Connections still open after the grace
    // time are cut.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
    bool Stopping() const { return FStopping; }

    // Writes one line to the log.
    void Log(const QByteArray& line) const;

signals:
    void Finished();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    friend class TListener;
    struct TResponse;

    void Adopt(QTcpSocket* socket);
    void AdoptAfterParser();
    void Read(TConnection* connection);
    // Each takes one byte of its part of a request; false once the connection is refused.
    bool ReadLineByte(TConnection* connection, char c);
    bool TakeRequestLine(TConnection* connection);
    bool ReadHeaderByte(TConnection* connection, char c);
    // The bytes of the body among those available, skipped; how many.
    qint64 SkipBody(TConnection* connection, qint64 available);
    void Forget(QTcpSocket* socket);
    void Refuse(TConnection* connection, int status, const QByteArray& reason);
    TResponse Answer(const TConnection& connection, const QHttpServerRequest& request);
    TResponse Page(const QHttpServerRequest& request, const std::vector<std::string_view>& fields);
    TResponse Upload(const QString& client, const std::vector<std::string_view>& fields);
    void Send(TConnection* connection, const TResponse& response, bool close);
    QString Client(const QHttpServerRequest& request) const;
    void SweepIdle();
    void CheckFinished();
    void Finish();

    TServerSettings FSettings;
    std::unique_ptr<TScoreStore> FStore;
    TRateLimit FRateLimit;
    QHash<QTcpSocket*, TConnection*> FConnections;
    std::vector<QTcpSocket*> FAwaitingParser;
    QTimer FIdleSweep;
    QTimer FGrace;
    bool FStopping = false;
    bool FFinished = false;
};
