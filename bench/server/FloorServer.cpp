// The floor of the load benchmark: the HTTP stack blokkari-server is built on
// (Boost.Beast, one io_context a thread, no Nagle, keep-alive) answering
// every request "200 ok" with no work behind it, so the server's figures read
// as a share of what the stack itself allows.
//
//   blokkari_floor_server PORT THREADS

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto Tuple = asio::as_tuple(asio::use_awaitable);

asio::awaitable<void> Answer(tcp::socket socket)
{
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        http::request<http::string_body> request;
        const auto [readError, read] = co_await http::async_read(stream, buffer, request, Tuple);
        if (readError)
            break;
        http::response<http::string_body> response(http::status::ok, request.version());
        response.set(http::field::content_type, "text/plain");
        response.body() = "ok\n";
        response.keep_alive(request.keep_alive());
        response.prepare_payload();
        const auto [writeError, written] = co_await http::async_write(stream, response, Tuple);
        if (writeError || !response.keep_alive())
            break;
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

// One listener on the first thread hands each connection to the next thread
// in turn, as blokkari-server does.
asio::awaitable<void> Accept(tcp::acceptor& acceptor, std::vector<asio::io_context>& contexts)
{
    for (std::size_t next = 0;; next = (next + 1) % contexts.size()) {
        auto [error, socket] = co_await acceptor.async_accept(contexts[next].get_executor(), Tuple);
        // A failed accept (out of descriptors, say) leaves the listener as it was.
        if (error)
            continue;
        socket.set_option(tcp::no_delay(true), error);
        asio::co_spawn(contexts[next], Answer(std::move(socket)), asio::detached);
    }
}

void Serve(unsigned short port, int threads)
{
    std::vector<asio::io_context> contexts(static_cast<std::size_t>(threads));
    tcp::acceptor acceptor(contexts.front(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    asio::co_spawn(contexts.front(), Accept(acceptor, contexts), asio::detached);
    std::vector<std::jthread> workers;
    for (std::size_t i = 1; i < contexts.size(); ++i)
        workers.emplace_back([&context = contexts[i]] {
            const auto work = asio::make_work_guard(context);
            context.run();
        });
    contexts.front().run();
}

}

int main(int argc, char** argv)
{
    const int port = argc == 3 ? std::atoi(argv[1]) : 0;
    const int threads = argc == 3 ? std::atoi(argv[2]) : 0;
    if (port <= 0 || port > 65535 || threads <= 0) {
        std::fprintf(stderr, "Usage: blokkari_floor_server PORT THREADS\n");
        return 2;
    }
    Serve(static_cast<unsigned short>(port), threads);
    return 0;
}
