#include "server/Connection.h"

#include "server/AccessLog.h"
#include "server/ClientAddress.h"
#include "server/ConnectionLimit.h"
#include "server/PageHtml.h"
#include "server/Routes.h"
#include "server/ScoreServer.h"
#include "server/ScoreStore.h"

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using TClock = std::chrono::steady_clock;
using TErrorCode = boost::system::error_code;
using TParser = http::request_parser<http::string_body>;

constexpr auto Nothrow = asio::as_tuple(asio::use_awaitable);

constexpr std::uint32_t HeaderLimit = 16 * 1024;
// A body is read and ignored: no route takes one.
constexpr std::uint64_t BodyLimit = 16 * 1024;
constexpr std::size_t MaxRequestLine = 4096;
constexpr std::chrono::seconds WriteDeadline{10};
// How long a closing connection reads on, so that the client's unread bytes
// do not make the close a reset that takes the answer with it.
constexpr std::chrono::seconds LingerTime{2};

// The request line as the client sent it.
struct TRequestLine {
    std::string_view Method;
    std::string_view Target;
};

// What the answer's header and its log line take from the request.
struct TExchange {
    TRequestLine Line;
    std::string Client;
    bool KeepAlive = false;
    bool Http10 = false;
};

bool LineRead(const TParser& parser)
{
    return !parser.get().target().empty();
}

// The parsed line, or for a line Beast refused as much of it as came.
TRequestLine LineOf(const TParser& parser, std::string_view buffered)
{
    if (LineRead(parser))
        return {parser.get().method_string(), parser.get().target()};
    const std::string_view line = buffered.substr(0, buffered.find('\n'));
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return {line, {}};
    const std::string_view rest = line.substr(space + 1);
    return {line.substr(0, space), rest.substr(0, rest.find(' '))};
}

bool LineTooLong(const TParser& parser, std::string_view buffered)
{
    if (LineRead(parser)) {
        const auto& request = parser.get();
        return request.method_string().size() + request.target().size() + std::string_view(" HTTP/1.1").size() + 1
            > MaxRequestLine;
    }
    return buffered.substr(0, MaxRequestLine + 2).find('\n') == std::string_view::npos;
}

// Beast's own errors are the request's fault; the others are the socket's.
bool IsRequestError(TErrorCode error)
{
    return error.category() == TErrorCode(http::error::bad_target).category() && error != http::error::end_of_stream;
}

// The answer as it goes out: the server's own header fields, then the answer's.
http::response<http::string_body> Message(const TResponse& answer, const TExchange& exchange)
{
    http::response<http::string_body> message(static_cast<http::status>(answer.Status), 11);
    message.reason(answer.Reason);
    message.set(http::field::server, "blokkari-server");
    message.set(http::field::content_type, answer.ContentType);
    message.set(http::field::cache_control, "no-cache");
    message.set("X-Content-Type-Options", "nosniff");
    if (answer.ContentType.starts_with("text/html"))
        message.set("Content-Security-Policy", SitePolicy);
    for (const auto& [name, value] : answer.Headers)
        message.set(name, value);
    if (!exchange.KeepAlive)
        message.set(http::field::connection, "close");
    else if (exchange.Http10)
        message.set(http::field::connection, "keep-alive");
    message.content_length(answer.Body.size());
    if (exchange.Line.Method != "HEAD")
        message.body() = answer.Body;
    return message;
}

std::string PeerOf(const tcp::socket& socket)
{
    TErrorCode error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    return error ? std::string() : ShownAddress(peer.address().to_string());
}

// A store's answer on its way back to the connection's thread.
template <typename TResult>
struct TStoreWait {
    explicit TStoreWait(const tcp::socket::executor_type& executor) : Timer(executor) {}

    asio::steady_timer Timer;
    std::optional<TResult> Result;
};

}

// One connection, served by one coroutine on its socket's executor. The
// arguments of an awaited call are named values first: g++ 12 destroys a
// temporary argument of a coroutine twice.
class TConnection : public std::enable_shared_from_this<TConnection> {
public:
    TConnection(tcp::socket socket, TConnectionShared& shared)
        : FSocket(std::move(socket)), FShared(shared), FPeer(PeerOf(FSocket)), FDeadline(FSocket.get_executor())
    {
    }

    ~TConnection()
    {
        if (FPlace)
            FShared.Places.Leave(*FPlace);
    }

    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    tcp::socket::executor_type Executor() { return FSocket.get_executor(); }
    void Take(TConnectionLimit::TPlace place) { FPlace = place; }

    asio::awaitable<void> Serve();
    asio::awaitable<void> RefuseBusy();
    // Ends the connection wherever it is, from its own thread.
    void Cut();

private:
    asio::awaitable<bool> RequestBegins();
    asio::awaitable<bool> Exchange();
    asio::awaitable<bool> Answer(const TParser& parser);
    asio::awaitable<TResponse> Respond(TRouted& routed);
    template <typename TResult, typename TAsk>
    asio::awaitable<std::optional<TResult>> FromStore(const TAsk& ask);
    asio::awaitable<bool> Send(const TResponse& answer, const TExchange& exchange);
    asio::awaitable<void> Linger();
    TResponse Refused(TErrorCode error, const TParser& parser) const;
    std::string ClientOf(const TParser& parser) const;
    std::string_view Buffered() const;
    void Arm(TClock::duration limit);
    void Disarm();

    tcp::socket FSocket;
    TConnectionShared& FShared;
    const std::string FPeer;
    boost::beast::flat_buffer FBuffer;
    // One deadline at a time, for the wait, the read or the write under way.
    asio::steady_timer FDeadline;
    std::uint64_t FDeadlineRound = 0;
    bool FTimedOut = false;
    std::optional<TConnectionLimit::TPlace> FPlace;
    // The first byte of the request being answered.
    TClock::time_point FStarted;
    std::function<void()> FCancelStoreWait;
};

asio::awaitable<void> TConnection::Serve()
{
    for (;;) {
        const bool begun = co_await RequestBegins();
        if (!begun)
            co_return;
        const bool kept = co_await Exchange();
        if (!kept) {
            co_await Linger();
            co_return;
        }
    }
}

asio::awaitable<void> TConnection::RefuseBusy()
{
    FStarted = TClock::now();
    const TResponse busy = Refusal(503, "Server busy");
    const TExchange exchange{{}, FPeer, false, false};
    co_await Send(busy, exchange);
    co_await Linger();
}

void TConnection::Cut()
{
    TErrorCode ignored;
    FSocket.close(ignored);
    if (FCancelStoreWait)
        FCancelStoreWait();
}

// Waits, idle, for the first byte of the next request unless a pipelined one
// is in already; false when the connection is to close instead: the client
// left, the idle time passed, or its place was taken back.
asio::awaitable<bool> TConnection::RequestBegins()
{
    if (FBuffer.size() == 0) {
        if (!FShared.Places.Idle(*FPlace))
            co_return false;
        Arm(FShared.Settings.IdleTimeout);
        const auto [error] = co_await FSocket.async_wait(tcp::socket::wait_read, Nothrow);
        Disarm();
        if (!FShared.Places.Busy(*FPlace) || error)
            co_return false;
    }
    FStarted = TClock::now();
    co_return true;
}

// Reads one request, within one deadline from its first byte, and answers
// it; false when the connection is to close.
asio::awaitable<bool> TConnection::Exchange()
{
    TParser parser;
    parser.header_limit(HeaderLimit);
    parser.body_limit(BodyLimit);
    Arm(FShared.Settings.RequestDeadline);
    const auto [error, bytes] = co_await http::async_read(FSocket, FBuffer, parser, Nothrow);
    Disarm();
    if (error && !FTimedOut && !IsRequestError(error))
        co_return false;
    if (error || LineTooLong(parser, Buffered())) {
        const TResponse refusal = Refused(error, parser);
        const TExchange exchange{LineOf(parser, Buffered()), ClientOf(parser), false, false};
        co_await Send(refusal, exchange);
        co_return false;
    }
    co_return co_await Answer(parser);
}

asio::awaitable<bool> TConnection::Answer(const TParser& parser)
{
    const http::request<http::string_body>& request = parser.get();
    const TRequest routed{request.method_string(), request.target(), request[http::field::accept], ClientOf(parser)};
    TRouted route = Route(routed, FShared.Uploads, TRateLimit::TClock::now());
    const TResponse answer = co_await Respond(route);
    const bool keepAlive = request.keep_alive() && !FShared.Places.Closing();
    const TExchange exchange{{routed.Method, routed.Target}, routed.Client, keepAlive, request.version() == 10};
    const bool sent = co_await Send(answer, exchange);
    co_return sent && keepAlive;
}

asio::awaitable<TResponse> TConnection::Respond(TRouted& routed)
{
    if (auto* upload = std::get_if<TUploadJob>(&routed)) {
        const auto add = [&](auto done) { FShared.Store.Add(std::move(upload->Row), std::move(done)); };
        const std::optional<TUploadResult> result = co_await FromStore<TUploadResult>(add);
        co_return UploadAnswer(result.value_or(TUploadResult::Failed));
    }
    if (const auto* page = std::get_if<TPageJob>(&routed)) {
        const auto read = [&](auto done) { FShared.Store.Read(PageReading(*page), std::move(done)); };
        std::optional<std::optional<TPageLists>> lists = co_await FromStore<std::optional<TPageLists>>(read);
        co_return PageAnswer(*page, lists.value_or(std::nullopt));
    }
    co_return std::get<TResponse>(std::move(routed));
}

// The store's answer, handed back to this connection's thread; nothing when
// it did not come within the commit time-out or the connection was cut. The
// wait is shared with the store's callback, so a late answer finds it over
// and is dropped, whether the connection is still there or not.
template <typename TResult, typename TAsk>
asio::awaitable<std::optional<TResult>> TConnection::FromStore(const TAsk& ask)
{
    const auto wait = std::make_shared<TStoreWait<TResult>>(Executor());
    wait->Timer.expires_after(FShared.Settings.CommitTimeout);
    ask([wait, executor = Executor()](TResult result) {
        asio::post(executor, [wait, result = std::move(result)]() mutable {
            wait->Result = std::move(result);
            wait->Timer.cancel();
        });
    });
    FCancelStoreWait = [wait] { wait->Timer.cancel(); };
    co_await wait->Timer.async_wait(Nothrow);
    FCancelStoreWait = nullptr;
    co_return std::move(wait->Result);
}

// Logs the answer (unless it is one not to log), then writes it within its
// deadline; false when it could not be written. The line is in the log before
// the client can read the answer; a cut connection answers and logs nothing.
asio::awaitable<bool> TConnection::Send(const TResponse& answer, const TExchange& exchange)
{
    if (!FSocket.is_open())
        co_return false;
    const double milliseconds = std::chrono::duration<double, std::milli>(TClock::now() - FStarted).count();
    if (answer.Logged)
        WriteLog(FShared.Settings.Log, AccessLogLine(std::chrono::system_clock::now(), exchange.Client,
                                                     exchange.Line.Method, exchange.Line.Target, answer.Status,
                                                     answer.Outcome, milliseconds));
    http::response<http::string_body> message = Message(answer, exchange);
    Arm(WriteDeadline);
    const auto [error, bytes] = co_await http::async_write(FSocket, message, Nothrow);
    Disarm();
    co_return !error;
}

// Ends the sending side, then reads what the client still sends for a
// short while before the socket closes.
asio::awaitable<void> TConnection::Linger()
{
    TErrorCode error;
    FSocket.shutdown(tcp::socket::shutdown_send, error);
    Arm(LingerTime);
    std::array<char, 4096> discarded;
    while (!error)
        std::tie(error, std::ignore) = co_await FSocket.async_read_some(asio::buffer(discarded), Nothrow);
    Disarm();
}

// The answer to a request Beast could not read whole, or whose line is too long.
TResponse TConnection::Refused(TErrorCode error, const TParser& parser) const
{
    const std::string_view accept = parser.is_header_done() ? parser.get()[http::field::accept] : "";
    if (error && FTimedOut)
        return Refusal(408, "Request timeout", accept);
    if (!error || error == http::error::header_limit)
        return LineTooLong(parser, Buffered()) ? Refusal(414, "Request line too long", accept)
                                               : Refusal(431, "Request headers too large", accept);
    if (error == http::error::body_limit)
        return Refusal(413, "Request body too large", accept);
    return Refusal(400, "Bad request", accept);
}

std::string TConnection::ClientOf(const TParser& parser) const
{
    if (!FShared.Settings.BehindProxy || !parser.is_header_done())
        return FPeer;
    return ForwardedClient(parser.get()["X-Forwarded-For"], FPeer);
}

std::string_view TConnection::Buffered() const
{
    const auto data = FBuffer.data();
    return {static_cast<const char*>(data.data()), data.size()};
}

// From now on the operation under way ends after the limit: it is cancelled
// and the flag says why, while the socket stays open for an answer.
void TConnection::Arm(TClock::duration limit)
{
    FTimedOut = false;
    FDeadline.expires_after(limit);
    FDeadline.async_wait([weak = weak_from_this(), round = ++FDeadlineRound](TErrorCode error) {
        const std::shared_ptr<TConnection> connection = weak.lock();
        // A deadline that went off as its operation ended is past.
        if (error || !connection || connection->FDeadlineRound != round)
            return;
        connection->FTimedOut = true;
        TErrorCode ignored;
        connection->FSocket.cancel(ignored);
    });
}

void TConnection::Disarm()
{
    ++FDeadlineRound;
    FDeadline.cancel();
}

namespace {

void LogFailure(const TLogSink& log, std::exception_ptr failure)
{
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        WriteLog(log, std::string("connection failed: ") + error.what());
    }
}

asio::awaitable<void> Served(std::shared_ptr<TConnection> connection, bool admitted)
{
    if (admitted)
        co_await connection->Serve();
    else
        co_await connection->RefuseBusy();
}

}

void StartConnection(tcp::socket socket, TConnectionShared& shared)
{
    const auto connection = std::make_shared<TConnection>(std::move(socket), shared);
    const tcp::socket::executor_type executor = connection->Executor();
    const std::optional<TConnectionLimit::TPlace> place =
        shared.Places.Enter([executor, weak = std::weak_ptr(connection)] {
            asio::post(executor, [weak] {
                if (const std::shared_ptr<TConnection> alive = weak.lock())
                    alive->Cut();
            });
        });
    if (place)
        connection->Take(*place);
    asio::co_spawn(executor, Served(connection, place.has_value()),
                   [&log = shared.Settings.Log](std::exception_ptr failure) { LogFailure(log, failure); });
}
