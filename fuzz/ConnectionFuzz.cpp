#include "FuzzFolder.h"
#include "server/Connection.h"
#include "server/ConnectionLimit.h"
#include "server/RateLimit.h"
#include "server/ScoreServer.h"
#include "server/ScoreStore.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <mutex>
#include <string>
#include <vector>

// Any bytes as a whole connection's input, sent to a real connection of the
// server over loopback and the sending side then shut: whatever comes back is
// a row of well-formed HTTP answers, and every log line is printable ASCII.

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// The store's file, in the fuzz folder: entered here, before the store opens
// it as a member, not in the constructor's body, which runs after.
std::string DatabaseFile()
{
    EnterFuzzFolder();
    return "connection-fuzz.sqlite";
}

struct TServerUnderFuzz {
    TServerUnderFuzz()
    {
        Settings.Database.File = DatabaseFile();
        Settings.UploadsPerMinute = 0;
        Settings.IdleTimeout = std::chrono::milliseconds(50);
        Settings.RequestDeadline = std::chrono::milliseconds(100);
        Settings.Log = [this](std::string_view line) {
            const std::lock_guard lock(LogMutex);
            Log.emplace_back(line);
        };
    }

    asio::io_context Context;
    tcp::acceptor Acceptor{Context, {asio::ip::make_address("127.0.0.1"), 0}};
    TServerSettings Settings;
    TScoreStore Store{TDatabaseAddress{TDatabaseAddress::SQLite, DatabaseFile()}, {}};
    TRateLimit Uploads{0};
    TConnectionLimit Places{64};
    TConnectionShared Shared{Settings, Store, Uploads, Places};
    std::mutex LogMutex;
    std::vector<std::string> Log;
};

// The answers, one after the other, each header parsed whole and its body
// there in full; false at the first that is not. An answer to HEAD has its
// body's length and no body: the next answer follows its header at once.
bool WellFormedAnswers(std::string_view received)
{
    while (!received.empty()) {
        http::response_parser<http::empty_body> parser;
        parser.skip(true);
        boost::system::error_code error;
        const std::size_t header = parser.put(asio::buffer(received.data(), received.size()), error);
        if (error || !parser.is_header_done() || !parser.content_length())
            return false;
        received.remove_prefix(header);
        const auto length = static_cast<std::size_t>(*parser.content_length());
        if (received.empty() || received.starts_with("HTTP/1.1 "))
            continue;
        if (received.size() < length)
            return false;
        received.remove_prefix(length);
    }
    return true;
}

bool PrintableAscii(std::string_view line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TServerUnderFuzz server;
    tcp::socket client(server.Context);
    client.connect(server.Acceptor.local_endpoint());
    StartConnection(server.Acceptor.accept(), server.Shared);
    std::string received;
    asio::async_write(client, asio::buffer(data, size), [&](boost::system::error_code error, std::size_t) {
        if (!error)
            client.shutdown(tcp::socket::shutdown_send, error);
        asio::async_read(client, asio::dynamic_buffer(received), [](boost::system::error_code, std::size_t) {});
    });
    server.Context.restart();
    server.Context.run();
    if (!WellFormedAnswers(received))
        __builtin_trap();
    const std::lock_guard lock(server.LogMutex);
    for (const std::string& line : server.Log)
        if (!PrintableAscii(line))
            __builtin_trap();
    server.Log.clear();
    return 0;
}
