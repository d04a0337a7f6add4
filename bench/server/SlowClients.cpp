// Slow clients for the load benchmark: COUNT connections to 127.0.0.1:PORT,
// each sending a request header one byte a second and connecting again as
// soon as the server closes it. Prints "connected COUNT" once all are open,
// and a line of figures when SIGTERM or SIGINT ends it.
//
//   blokkari_slow_clients PORT COUNT

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <queue>
#include <string_view>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// 93 bytes ending in the blank line that completes a header, so at one byte a second a client
// needs about a minute and a half for one request.
constexpr std::string_view Header = "GET /cgi-brenmoor/HighScore?5 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "User-Agent: blokkari-slow-client\r\n\r\n";
constexpr auto ByteInterval = std::chrono::seconds(1);
// A refused connection is tried again after this, not in a busy loop.
constexpr auto RetryInterval = std::chrono::seconds(1);

volatile std::sig_atomic_t Ending = 0;

void OnSignal(int)
{
    Ending = 1;
}

// Fd at -1 means waiting for a retry, a descriptor without Connected means the connect is still in
// progress, and with Connected the client is sending. Open resets Sent, so each connection starts
// again at the header's first byte.
struct TClient {
    int Fd = -1;
    bool Connected = false;
    std::size_t Sent = 0;
    // Counts the client's connections, so a step planned for a closed one is dropped.
    unsigned Generation = 0;
};

// The next thing due for a client: a byte to send, or a connection to open.
struct TStep {
    TClock::time_point Due;
    std::size_t Client;
    unsigned Generation;
    bool operator>(const TStep& other) const { return Due > other.Due; }
};

struct TFigures {
    long Connections = 0;
    long ClosedByServer = 0;
    long Failed = 0;
};

// One thread drives all clients: epoll reports connections made, data and closings, and FSteps
// holds what is due by the clock. OnConnected queues the first byte and SendByte the next, so a
// connected client has one live step.
class TSlowClients {
public:
    TSlowClients(unsigned short port, std::size_t count) : FClients(count), FEpoll(::epoll_create1(EPOLL_CLOEXEC))
    {
        FAddress.sin_family = AF_INET;
        FAddress.sin_port = htons(port);
        FAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (std::size_t i = 0; i < count; ++i)
            Open(i);
    }

    void Run()
    {
        bool announced = false;
        std::vector<epoll_event> events(1024);
        while (!Ending) {
            // The wait ends after 10 ms even without events, so that due steps and Ending are
            // looked at in time. When a signal interrupts it, it returns -1 and the loop over the
            // events is skipped.
            const int ready = ::epoll_wait(FEpoll, events.data(), static_cast<int>(events.size()), 10);
            for (int i = 0; i < ready; ++i)
                OnEvent(events[static_cast<std::size_t>(i)]);
            RunDueSteps();
            if (!announced && FConnected == FClients.size()) {
                std::printf("connected %zu\n", FConnected);
                std::fflush(stdout);
                announced = true;
            }
        }
    }

    void Report() const
    {
        std::printf("slow clients: %zu of %zu connected at the end, %ld connections made, %ld closed by the server, "
                    "%ld failed\n",
                    FConnected, FClients.size(), FFigures.Connections, FFigures.ClosedByServer, FFigures.Failed);
    }

private:
    void Open(std::size_t index)
    {
        // Expects the slot to hold no open descriptor, as the old Fd is overwritten without being
        // closed.
        TClient& client = FClients[index];
        client = TClient{::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), false, 0,
                         client.Generation + 1};
        ++FFigures.Connections;
        // A non-blocking connect normally fails with EINPROGRESS; its outcome comes later as
        // EPOLLOUT.
        if (client.Fd < 0
            || (::connect(client.Fd, reinterpret_cast<const sockaddr*>(&FAddress), sizeof FAddress) != 0
                && errno != EINPROGRESS)) {
            Fail(index);
            return;
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        event.data.u64 = index;
        ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, client.Fd, &event);
    }

    // Also fits a client whose socket call failed, with Fd at -1. Closing the descriptor takes it
    // out of the epoll set too, and the raised Generation makes its queued steps stale.
    void Close(std::size_t index)
    {
        TClient& client = FClients[index];
        if (client.Fd >= 0)
            ::close(client.Fd);
        if (client.Connected)
            --FConnected;
        client.Fd = -1;
        client.Connected = false;
        ++client.Generation;
    }

    void Fail(std::size_t index)
    {
        ++FFigures.Failed;
        Close(index);
        // Pushed after Close, so that it carries the raised Generation; pushed before, it would be
        // dropped as stale and the client would not connect again.
        FSteps.push({TClock::now() + RetryInterval, index, FClients[index].Generation});
    }

    void OnEvent(const epoll_event& event)
    {
        const std::size_t index = event.data.u64;
        TClient& client = FClients[index];
        if (!client.Connected && (event.events & EPOLLOUT))
            OnConnected(index);
        else if (event.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
            Drain(index);
    }

    void OnConnected(std::size_t index)
    {
        TClient& client = FClients[index];
        // EPOLLOUT also comes for a refused connection; SO_ERROR tells the two apart.
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(client.Fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            Fail(index);
            return;
        }
        client.Connected = true;
        ++FConnected;
        // EPOLLOUT is left out from here on: an idle socket is nearly always writable, and
        // epoll_wait would return at once each time.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = index;
        ::epoll_ctl(FEpoll, EPOLL_CTL_MOD, client.Fd, &event);
        FSteps.push({TClock::now(), index, client.Generation});
    }

    // Reads what the server sent (an answer, once a whole header went) and
    // connects again when it closed.
    void Drain(std::size_t index)
    {
        char bytes[4096];
        for (;;) {
            const ssize_t got = ::read(FClients[index].Fd, bytes, sizeof bytes);
            if (got > 0)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            ++FFigures.ClosedByServer;
            Close(index);
            Open(index);
            return;
        }
    }

    void RunDueSteps()
    {
        // One time for the whole pass. Steps pushed during it fall due at least a second later, so
        // the loop ends.
        const TClock::time_point now = TClock::now();
        while (!FSteps.empty() && FSteps.top().Due <= now) {
            const TStep step = FSteps.top();
            FSteps.pop();
            const TClient& client = FClients[step.Client];
            if (step.Generation != client.Generation)
                continue;
            if (client.Fd < 0)
                Open(step.Client);
            else if (client.Connected)
                SendByte(step.Client, now);
        }
    }

    void SendByte(std::size_t index, TClock::time_point now)
    {
        TClient& client = FClients[index];
        // After the last byte the remainder is 0 again: with 93 bytes sent, the next is the G of a
        // new request on the same connection.
        const char byte = Header[client.Sent % Header.size()];
        // MSG_NOSIGNAL makes a send to a closed connection fail instead of ending the program by
        // SIGPIPE.
        if (::send(client.Fd, &byte, 1, MSG_NOSIGNAL) != 1) {
            ++FFigures.ClosedByServer;
            Close(index);
            Open(index);
            return;
        }
        ++client.Sent;
        FSteps.push({now + ByteInterval, index, client.Generation});
    }

    std::vector<TClient> FClients;
    int FEpoll;
    sockaddr_in FAddress{};
    // std::greater puts the earliest Due on top. Steps stay queued when a client closes;
    // RunDueSteps drops them by their Generation.
    std::priority_queue<TStep, std::vector<TStep>, std::greater<>> FSteps;
    std::size_t FConnected = 0;
    TFigures FFigures;
};

// Room for every connection: the soft descriptor limit raised to the hard one.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}

int main(int argc, char** argv)
{
    const int port = argc == 3 ? std::atoi(argv[1]) : 0;
    const long count = argc == 3 ? std::atol(argv[2]) : 0;
    if (port <= 0 || port > 65535 || count <= 0) {
        std::fprintf(stderr, "Usage: blokkari_slow_clients PORT COUNT\n");
        return 2;
    }
    // Needed before the constructor below, which opens a socket for each client.
    RaiseDescriptorLimit();
    // Set before the clients open, so a signal during that time still leads to Report.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    TSlowClients clients(static_cast<unsigned short>(port), static_cast<std::size_t>(count));
    clients.Run();
    clients.Report();
    return 0;
}
