/*
 * Carries one outgoing connection without blocking the event loop. ConnectToHost resolves the name
 * on a detached thread and gets the answer back as a queued call; TryNextAddress then works
 * through the addresses until one connects. From there the write notifier drives Writable and
 * Flush, and the read notifier drives Readable. Bytes written too early wait in FPending.
 */
#include "platform/TcpConnection.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A lookup outlives a connection given up meanwhile: a name server may take
// its time, and the connection does not wait for it.
struct TLookup {
    // Held both for the check with the posting and for setting Abandoned, so the connection cannot
    // be destroyed between the two.
    std::mutex Lock;
    bool Abandoned = false;
};

namespace {

std::vector<TcpConnection::TAddress> StreamAddresses(const std::string& host, std::uint16_t port, bool& found)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    found = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) == 0;
    std::vector<TcpConnection::TAddress> addresses;
    for (const addrinfo* entry = found ? list : nullptr; entry != nullptr; entry = entry->ai_next) {
        const auto* bytes = reinterpret_cast<const char*>(entry->ai_addr);
        // The bytes are copied because freeaddrinfo takes the whole list away below.
        addresses.push_back({entry->ai_family, std::vector<char>(bytes, bytes + entry->ai_addrlen)});
    }
    if (list != nullptr)
        freeaddrinfo(list);
    return addresses;
}

}

TcpConnection::TcpConnection(THandlers handlers)
    : FHandlers(std::move(handlers)), FLookup(std::make_shared<TLookup>())
{
}

TcpConnection::~TcpConnection()
{
    Close();
}

// The answer is posted while the lock holds the connection alive; a posted
// event of a connection that is gone is dropped with it.
void TcpConnection::ConnectToHost(const std::string& host, std::uint16_t port)
{
    // The thread owns a share of TLookup, so the lock stays valid after the connection has gone;
    // it uses this only under that lock.
    std::thread([this, lookup = FLookup, host, port] {
        bool found = false;
        std::vector<TAddress> addresses = StreamAddresses(host, port, found);
        const std::lock_guard hold(lookup->Lock);
        if (!lookup->Abandoned)
            QMetaObject::invokeMethod(
                this, [this, found, addresses = std::move(addresses)] { LookedUp(found, addresses); },
                Qt::QueuedConnection);
    }).detach();
}

void TcpConnection::Write(const QByteArray& bytes)
{
    FPending += bytes;
    if (FConnected)
        Flush();
}

void TcpConnection::LookedUp(bool found, const std::vector<TAddress>& addresses)
{
    if (!found || addresses.empty())
        return FHandlers.Failed("Host not found");
    FAddresses = addresses;
    TryNextAddress();
}

void TcpConnection::TryNextAddress()
{
    while (FNextAddress < FAddresses.size()) {
        // The index moves on before the attempt, so a failure reported later in Writable continues
        // with the next address.
        const TAddress& address = FAddresses[FNextAddress++];
        FSocket = ::socket(address.Family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (FSocket < 0) {
            FLastError = errno;
            continue;
        }
        const auto* socketAddress = reinterpret_cast<const sockaddr*>(address.Bytes.data());
        // EINPROGRESS is the usual answer of a non-blocking connect; the socket turns writable
        // once the outcome is known.
        if (::connect(FSocket, socketAddress, static_cast<socklen_t>(address.Bytes.size())) == 0
            || errno == EINPROGRESS) {
            FWriteNotifier = std::make_unique<QSocketNotifier>(FSocket, QSocketNotifier::Write);
            connect(FWriteNotifier.get(), &QSocketNotifier::activated, this, &TcpConnection::Writable);
            return;
        }
        // Saved before CloseSocket, whose system calls may change errno.
        FLastError = errno;
        CloseSocket();
    }
    Fail(FLastError);
}

void TcpConnection::Writable()
{
    if (!FConnected) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &error, &length);
        // Being writable does not mean being connected: a refused connection shows up here as a
        // non-zero SO_ERROR.
        if (error != 0) {
            FLastError = error;
            CloseSocket();
            return TryNextAddress();
        }
        FConnected = true;
        FReadNotifier = std::make_unique<QSocketNotifier>(FSocket, QSocketNotifier::Read);
        connect(FReadNotifier.get(), &QSocketNotifier::activated, this, &TcpConnection::Readable);
        FHandlers.Connected();
    }
    Flush();
}

void TcpConnection::Flush()
{
    while (!FPending.isEmpty() && FSocket >= 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the program.
        const ssize_t sent = ::send(FSocket, FPending.constData(), static_cast<std::size_t>(FPending.size()),
                                    MSG_NOSIGNAL);
        if (sent < 0 && errno == EAGAIN)
            break;
        if (sent < 0)
            return Fail(errno);
        // A send may take only part: with 10000 bytes pending and 4000 taken, 6000 stay for the
        // next round.
        FPending.remove(0, sent);
    }
    // An idle socket is nearly always writable, so a notifier left enabled with nothing to send
    // would keep waking the loop.
    if (FWriteNotifier)
        FWriteNotifier->setEnabled(!FPending.isEmpty());
}

// One read per readiness: the notifier fires again while bytes are waiting.
void TcpConnection::Readable()
{
    char buffer[ReadBytesPerWake];
    const ssize_t read = ::recv(FSocket, buffer, sizeof buffer, 0);
    if (read > 0)
        return FHandlers.Received(QByteArray(buffer, read));
    if (read < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero bytes, the peer's orderly end, and a reset both pass on to Closed.
    if (read < 0 && errno != ECONNRESET)
        return Fail(errno);
    CloseSocket();
    FHandlers.Closed();
}

void TcpConnection::Fail(int error)
{
    CloseSocket();
    FHandlers.Failed(std::strerror(error));
}

void TcpConnection::Close()
{
    {
        // Waits at most for the posting of an answer, not for the name server, as the lookup runs
        // outside the lock.
        const std::lock_guard hold(FLookup->Lock);
        FLookup->Abandoned = true;
    }
    CloseSocket();
}

void TcpConnection::CloseSocket()
{
    // The notifiers go before the descriptor, so none watches a number the system may already have
    // given to another file.
    FReadNotifier.reset();
    FWriteNotifier.reset();
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
}
