#pragma once

#include <QByteArray>
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct TLookup;

// One outgoing TCP connection on the event loop of the thread that made it,
// on the system's sockets: Qt's network library would cost every start of the
// game several milliseconds and more than a megabyte for the rare upload. The
// host's name is looked up on a thread of its own and each of its addresses
// tried in turn; what arrives is handed on as it comes, at most
// ReadBytesPerWake at each readiness, so a fast sender cannot keep the event
// loop from its other work.
class TcpConnection : public QObject {
public:
    static constexpr std::size_t ReadBytesPerWake = 16 * 1024;

    struct THandlers {
        std::function<void()> Connected;
        std::function<void(const QByteArray&)> Received;
        // The peer closed the connection, or reset it.
        std::function<void()> Closed;
        std::function<void(const std::string& reason)> Failed;
    };

    // A socket address as the system takes it.
    struct TAddress {
        int Family = 0;
        std::vector<char> Bytes;
    };

    explicit TcpConnection(THandlers handlers);
    ~TcpConnection() override;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    void ConnectToHost(const std::string& host, std::uint16_t port);
    void Write(const QByteArray& bytes);
    // Ends the connection, or the attempt to make one, at once: no handler
    // is called after.
    void Close();

private:
    void LookedUp(bool found, const std::vector<TAddress>& addresses);
    void TryNextAddress();
    void Writable();
    void Readable();
    void Flush();
    void Fail(int error);
    void CloseSocket();

    THandlers FHandlers;
    std::shared_ptr<TLookup> FLookup;
    std::vector<TAddress> FAddresses;
    std::size_t FNextAddress = 0;
    int FLastError = 0;
    int FSocket = -1;
    bool FConnected = false;
    QByteArray FPending;
    std::unique_ptr<QSocketNotifier> FReadNotifier;
    std::unique_ptr<QSocketNotifier> FWriteNotifier;
};
