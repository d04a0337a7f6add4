/*
 * Listens on a TCP port and spreads the accepted connections over several io_contexts, each run by
 * one thread. The calls come in the order Listen, Open, Run: Open makes the store and the shared
 * data that Accept hands to each connection, and Run blocks until a stop is complete. Stop only
 * sets an atomic flag and posts to the first context, so it can be called from another thread
 * while Run blocks. The acceptor, the timers and the steps of the stop stay on that context and
 * need no lock.
 */
#include "server/ScoreServer.h"

#include "server/Connection.h"
#include "server/ConnectionLimit.h"
#include "server/RateLimit.h"
#include "server/ScoreStore.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr int ListenBacklog = 1024;
// After a failed accept (no descriptor left, most often) the listener rests
// this long rather than spinning on the same error.
constexpr std::chrono::milliseconds AcceptPause{100};

std::size_t ThreadCount(int threads)
{
    if (threads > 0)
        return static_cast<std::size_t>(threads);
    // hardware_concurrency may return 0 when the number is unknown; at least one thread is needed
    // to run the listener.
    return std::max(1u, std::thread::hardware_concurrency());
}

}

// One io_context a thread; the listener and the stop run on the first.
class TScoreServer::TImpl {
public:
    explicit TImpl(TServerSettings settings);
    ~TImpl();

    unsigned short Listen(const std::string& address, unsigned short port);
    void Open();
    void Run();
    void Stop(std::chrono::milliseconds grace);
    bool Stopping() const { return FStopping; }

private:
    asio::awaitable<void> Accept();
    asio::awaitable<void> Rest(const boost::system::error_code& error);
    asio::io_context& First() { return *FContexts.front(); }
    asio::io_context& NextContext();
    void BeginStop(std::chrono::milliseconds grace);
    void Finish();

    // Declared first because the initialisers of the members below read it.
    TServerSettings FSettings;
    TRateLimit FUploads;
    TConnectionLimit FPlaces;
    std::unique_ptr<TScoreStore> FStore;
    // Empty until Open has made the store; Accept dereferences it without a test, so Open must
    // come before Run.
    std::optional<TConnectionShared> FShared;
    // After the store and the limits: the handlers they hold die first.
    std::vector<std::unique_ptr<asio::io_context>> FContexts;
    // Keeps run() from returning while a context has no connection to serve.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> FWork;
    tcp::acceptor FAcceptor;
    asio::steady_timer FPause;
    asio::steady_timer FGrace;
    std::size_t FNextContext = 0;
    bool FResting = false;
    std::atomic<bool> FStopping = false;
};

TScoreServer::TImpl::TImpl(TServerSettings settings)
    : FSettings(std::move(settings)), FUploads(FSettings.UploadsPerMinute),
      FPlaces(ConnectionCap(FSettings.MaxConnections)),
      FContexts([count = ThreadCount(FSettings.Threads)] {
          std::vector<std::unique_ptr<asio::io_context>> contexts;
          // The hint 1 tells asio that a single thread runs each context.
          for (std::size_t i = 0; i < count; ++i)
              contexts.push_back(std::make_unique<asio::io_context>(1));
          return contexts;
      }()),
      FAcceptor(First()), FPause(First()), FGrace(First())
{
    for (const auto& context : FContexts)
        FWork.push_back(asio::make_work_guard(*context));
}

// The store's callbacks post to the contexts: it closes before they go.
TScoreServer::TImpl::~TImpl()
{
    if (FStore)
        FStore->Close();
}

// Each step is skipped once one has failed, so the exception names the first error. The acceptor
// is closed before the throw, which leaves it ready for another attempt. The port is read back
// from the socket because port 0 lets the system choose one.
unsigned short TScoreServer::TImpl::Listen(const std::string& address, unsigned short port)
{
    boost::system::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address, error);
    const tcp::endpoint endpoint(ip, port);
    if (!error)
        FAcceptor.open(endpoint.protocol(), error);
    if (!error)
        FAcceptor.set_option(tcp::acceptor::reuse_address(true), error);
    // Lets an IPv6 wildcard address take IPv4 clients as well; it must be set before the bind.
    if (!error && ip.is_v6())
        FAcceptor.set_option(asio::ip::v6_only(false), error);
    if (!error)
        FAcceptor.bind(endpoint, error);
    if (!error)
        FAcceptor.listen(ListenBacklog, error);
    if (error) {
        boost::system::error_code ignored;
        FAcceptor.close(ignored);
        throw std::runtime_error("Cannot listen on " + address + ":" + std::to_string(port) + ": " + error.message());
    }
    return FAcceptor.local_endpoint().port();
}

void TScoreServer::TImpl::Open()
{
    FStore = std::make_unique<TScoreStore>(
        FSettings.Database,
        TScoreStore::TSettings{.Log = [log = FSettings.Log](std::string_view line) { WriteLog(log, line); },
                               .CommitTimeout = FSettings.CommitTimeout});
    FShared.emplace(TConnectionShared{FSettings, *FStore, FUploads, FPlaces});
}

void TScoreServer::TImpl::Run()
{
    // A failure of the listener ends the program rather than its serving.
    asio::co_spawn(First(), Accept(), [](std::exception_ptr failure) {
        if (failure)
            std::rethrow_exception(failure);
    });
    std::vector<std::thread> threads;
    // The calling thread runs the first context itself, so four contexts need three more threads.
    for (std::size_t i = 1; i < FContexts.size(); ++i)
        threads.emplace_back([&context = *FContexts[i]] { context.run(); });
    First().run();
    for (std::thread& thread : threads)
        thread.join();
    // All threads have joined, so no handler is using the store any more. The destructor calls
    // Close again, so Close must bear a second call.
    if (FStore)
        FStore->Close();
}

void TScoreServer::TImpl::Stop(std::chrono::milliseconds grace)
{
    // exchange gives the old value, so only one call begins the stop, even when two come at once.
    // A later call with no grace time cuts all connections; a later call with any other grace
    // changes nothing.
    const bool again = FStopping.exchange(true);
    asio::post(First(), [this, grace, again] {
        if (!again)
            BeginStop(grace);
        else if (grace.count() == 0)
            FPlaces.CloseAll();
    });
}

// Accepts connections, each onto the next thread, until the listener closes.
asio::awaitable<void> TScoreServer::TImpl::Accept()
{
    for (;;) {
        // The new socket belongs to the next context, so its connection is served on that thread,
        // while this coroutine stays on the first. as_tuple gives errors as values instead of
        // exceptions.
        auto [error, socket] = co_await FAcceptor.async_accept(
            asio::any_io_executor(NextContext().get_executor()), asio::as_tuple(asio::use_awaitable));
        // Tested before the error: closing the acceptor ends a waiting accept with an error that
        // must not lead to a pause and another try. A socket accepted just before the close is
        // dropped here.
        if (!FAcceptor.is_open())
            co_return;
        // The client gave up while it was queued. That is no shortage, so no pause is needed.
        if (error == asio::error::connection_aborted)
            continue;
        if (error) {
            co_await Rest(error);
            continue;
        }
        FResting = false;
        boost::system::error_code ignored;
        // Small writes go out without waiting for earlier ones to be acknowledged. The connection
        // works without the option, so a failure is ignored.
        socket.set_option(tcp::no_delay(true), ignored);
        StartConnection(std::move(socket), *FShared);
    }
}

// A pause after a failed accept, logged once until an accept succeeds again.
asio::awaitable<void> TScoreServer::TImpl::Rest(const boost::system::error_code& error)
{
    // exchange returns the old value, so only the first failure in a row is logged; Accept resets
    // the flag after a success.
    if (!std::exchange(FResting, true))
        WriteLog(FSettings.Log, "cannot accept connections: " + error.message() + "; trying again every "
                                    + std::to_string(AcceptPause.count()) + " ms");
    FPause.expires_after(AcceptPause);
    // BeginStop cancels this wait. The error is swallowed, and Accept then finds the listener
    // closed and ends.
    co_await FPause.async_wait(asio::as_tuple(asio::use_awaitable));
}

asio::io_context& TScoreServer::TImpl::NextContext()
{
    // With three contexts the turns go 0, 1, 2, 0. Only Accept calls this, so the index needs no
    // lock.
    asio::io_context& context = *FContexts[FNextContext];
    FNextContext = (FNextContext + 1) % FContexts.size();
    return context;
}

// No new connection, the idle ones closed, the busy ones closing after their
// answer; those left after the grace time are cut.
void TScoreServer::TImpl::BeginStop(std::chrono::milliseconds grace)
{
    boost::system::error_code ignored;
    // The listener closes first, so that no connection is added while the existing ones are being
    // closed.
    FAcceptor.close(ignored);
    FPause.cancel();
    FGrace.expires_after(grace);
    FGrace.async_wait([this](const boost::system::error_code& error) {
        // An error means that Finish cancelled the timer because every connection had already
        // gone.
        if (!error)
            FPlaces.CloseAll();
    });
    // Finish is posted rather than called, so that it runs on the first context whichever thread
    // reports the last connection gone.
    FPlaces.CloseIdle([this] { asio::post(First(), [this] { Finish(); }); });
}

// Every connection is gone: the threads end, and Run closes the store.
void TScoreServer::TImpl::Finish()
{
    FGrace.cancel();
    // The work guards still hold the contexts open, so run() returns only because of this stop.
    for (const auto& context : FContexts)
        context->stop();
}

TScoreServer::TScoreServer(TServerSettings settings) : FImpl(std::make_unique<TImpl>(std::move(settings))) {}

TScoreServer::~TScoreServer() = default;

unsigned short TScoreServer::Listen(const std::string& address, unsigned short port)
{
    return FImpl->Listen(address, port);
}

void TScoreServer::Open()
{
    FImpl->Open();
}

void TScoreServer::Run()
{
    FImpl->Run();
}

void TScoreServer::Stop(std::chrono::milliseconds grace)
{
    FImpl->Stop(grace);
}

bool TScoreServer::Stopping() const
{
    return FImpl->Stopping();
}
