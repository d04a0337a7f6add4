#pragma once

#include "support/ChildProcess.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Headless Chromium driven through its DevTools protocol on a WebSocket: one
// tab, shown at a window size of the test's choice, its document measured by
// the browser's own evaluation (the pages have no script of their own), its
// console errors collected, and screenshots taken.
class TBrowser {
public:
    // Starts `chromium` from PATH with a profile in the folder; raises
    // std::runtime_error when it does not start or answer within a minute.
    explicit TBrowser(const std::filesystem::path& folder);
    ~TBrowser();
    TBrowser(const TBrowser&) = delete;
    TBrowser& operator=(const TBrowser&) = delete;

    // Loads the address in a window of the width (a phone's below 600 px:
    // touch, and the page's viewport honoured) and waits for its load event.
    void Load(const std::string& url, int width, int height = 900);

    // The value of the expression evaluated in the page.
    nlohmann::json Evaluate(const std::string& expression);

    // The whole page as a PNG file.
    void Screenshot(const std::filesystem::path& file);

    // What the console said as errors since the last load: scripts' errors,
    // refused loads, policy violations.
    const std::vector<std::string>& Errors() const { return FErrors; }

    // All Chromium wrote on its standard output and error.
    std::string Output() const { return FProcess.Output(); }

private:
    nlohmann::json Call(const std::string& method, const nlohmann::json& parameters = nlohmann::json::object());
    nlohmann::json Receive();
    void Note(const nlohmann::json& event);
    void AwaitEvent(const std::string& method);

    TChildProcess FProcess;
    boost::asio::io_context FContext;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> FSocket;
    std::string FSession;
    int FLastId = 0;
    std::vector<std::string> FErrors;
    std::vector<std::string> FEvents;
};
