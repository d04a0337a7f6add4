/*
 * Starts headless Chromium, finds its DevTools port through the profile folder and drives one tab
 * with JSON messages over a WebSocket. Reads and writes block the calling thread. Call sends a
 * command and reads until the answer with its number comes, handing events met on the way to Note,
 * which fills FEvents and FErrors. AwaitEvent searches FEvents before it reads, so an event that
 * overtook an answer is not missed. FSession decides whether a command goes to the tab or to the
 * browser.
 */
#include "support/DevTools.h"

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using nlohmann::json;
namespace asio = boost::asio;
namespace beast = boost::beast;

constexpr auto StartLimit = std::chrono::minutes(1);
// No answer of the browser's may take longer than this.
constexpr timeval AnswerLimit{60, 0};

std::vector<std::string> Arguments(const std::filesystem::path& profile)
{
    // Port 0 lets the system pick a free port, which Endpoint then learns from the profile.
    std::vector<std::string> arguments{"chromium",
                                       "--headless",
                                       "--disable-gpu",
                                       "--hide-scrollbars",
                                       "--no-first-run",
                                       "--no-default-browser-check",
                                       "--disable-background-networking",
                                       "--disable-component-update",
                                       "--disable-sync",
                                       "--remote-debugging-port=0",
                                       "--user-data-dir=" + profile.string(),
                                       "about:blank"};
    // Chromium's sandbox refuses to run as root.
    if (::geteuid() == 0)
        arguments.insert(arguments.begin() + 1, "--no-sandbox");
    return arguments;
}

// The port and path of the browser's DevTools, from the file it writes into
// its profile once it listens.
std::pair<unsigned short, std::string> Endpoint(const std::filesystem::path& profile, TChildProcess& process)
{
    const auto end = std::chrono::steady_clock::now() + StartLimit;
    for (;;) {
        // Opened afresh on each pass, since the file appears only some time after the start. The
        // first line is the port, the second the WebSocket path.
        std::ifstream file(profile / "DevToolsActivePort");
        std::string port;
        std::string path;
        if (std::getline(file, port) && std::getline(file, path))
            return {static_cast<unsigned short>(std::stoi(port)), path};
        // A browser that has ended is reported at once, without waiting out the limit.
        if (!process.Running() || std::chrono::steady_clock::now() > end)
            throw std::runtime_error("chromium did not open its DevTools:\n" + process.Output());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string Decoded(const std::string& base64)
{
    // The size is an upper bound that ignores padding: "TQ==" reserves 3 bytes but decodes to 1,
    // so the string is cut to the count written.
    std::string bytes(beast::detail::base64::decoded_size(base64.size()), '\0');
    const auto [written, read] = beast::detail::base64::decode(bytes.data(), base64.data(), base64.size());
    bytes.resize(written);
    return bytes;
}

}

// If a step in the body throws, the members are still destroyed, and FProcess then kills the
// browser.
TBrowser::TBrowser(const std::filesystem::path& folder)
    : FProcess(Arguments(folder / "profile"), folder / "chromium-output"), FSocket(FContext)
{
    const auto [port, path] = Endpoint(folder / "profile", FProcess);
    auto& socket = FSocket.next_layer();
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO})
        ::setsockopt(socket.native_handle(), SOL_SOCKET, option, &AnswerLimit, sizeof AnswerLimit);
    // Each answer comes as a single message, and a whole-page picture in base64 can be large. A
    // message above this size makes the read fail.
    FSocket.read_message_max(256 * 1024 * 1024);
    FSocket.handshake("127.0.0.1:" + std::to_string(port), path);
    // FSession is still empty here, so this command and the next go to the browser itself.
    const std::string target = Call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
    // With "flatten" the tab's messages travel on this same socket, marked by a session id,
    // instead of being wrapped in other messages.
    FSession = Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})["sessionId"];
    // A domain sends its events only once enabled. Load depends on the Page events, and Note
    // gathers errors from the other two.
    for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"})
        Call(domain);
}

TBrowser::~TBrowser()
{
    try {
        // Without the session the command is addressed to the browser, not the tab.
        FSession.clear();
        Call("Browser.close");
    } catch (const std::exception&) {
        // A browser that is gone already needs no closing; the process is killed below either way.
    }
    // Gives the browser up to ten seconds to end by itself before the destructor of FProcess kills
    // it.
    FProcess.Finished(std::chrono::seconds(10));
}

void TBrowser::Load(const std::string& url, int width, int height)
{
    // Set before navigating, so the page is laid out at this size from the start. A width of 599
    // counts as mobile, 600 does not.
    Call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", width < 600}});
    // Must come before the navigation: a load event left from the previous page would end the wait
    // below at once.
    FErrors.clear();
    FEvents.clear();
    const json navigated = Call("Page.navigate", {{"url", url}});
    // A failed navigation, such as a refused connection, comes as a normal answer holding this
    // field, so Call does not raise it.
    if (navigated.contains("errorText"))
        throw std::runtime_error("cannot load " + url + ": " + navigated["errorText"].get<std::string>());
    AwaitEvent("Page.loadEventFired");
}

json TBrowser::Evaluate(const std::string& expression)
{
    // "returnByValue" asks for the result as JSON; otherwise an object would come back as a mere
    // reference to it.
    const json answer = Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    if (answer.contains("exceptionDetails"))
        throw std::runtime_error("cannot evaluate " + expression + ": " + answer["exceptionDetails"].dump());
    // An expression that yields undefined has no "value" in its result and gives a JSON null.
    return answer["result"].value("value", json());
}

void TBrowser::Screenshot(const std::filesystem::path& file)
{
    // The size of the whole document in CSS pixels. Used as the clip, it takes the picture past
    // the visible window to the end of the page.
    const json size = Call("Page.getLayoutMetrics")["cssContentSize"];
    const json clip = {{"x", 0}, {"y", 0}, {"width", size["width"]}, {"height", size["height"]}, {"scale", 1}};
    const json shot = Call("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", true}, {"clip", clip}});
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Decoded(shot["data"].get<std::string>());
}

// Sends the command (to the tab once it is attached, else to the browser)
// and waits for its answer, noting the events that come before it.
json TBrowser::Call(const std::string& method, const json& parameters)
{
    // Numbers rise from 1 and are not reused, so an answer can be matched to its command.
    const int id = ++FLastId;
    json command = {{"id", id}, {"method", method}, {"params", parameters}};
    if (!FSession.empty())
        command["sessionId"] = FSession;
    FSocket.write(asio::buffer(command.dump()));
    for (;;) {
        const json answer = Receive();
        if (!answer.contains("id")) {
            Note(answer);
            continue;
        }
        if (answer["id"] != id)
            continue;
        if (answer.contains("error"))
            throw std::runtime_error(method + ": " + answer["error"].dump());
        return answer["result"];
    }
}

json TBrowser::Receive()
{
    beast::flat_buffer buffer;
    FSocket.read(buffer);
    return json::parse(beast::buffers_to_string(buffer.data()));
}

void TBrowser::Note(const json& event)
{
    // Missing fields fall back to empty values, so an event without parameters passes through.
    // Errors come from three kinds of event: uncaught exceptions, console calls of type "error",
    // and log entries of level "error".
    const std::string method = event.value("method", "");
    const json parameters = event.value("params", json::object());
    const json entry = parameters.value("entry", json::object());
    FEvents.push_back(method);
    if (method == "Runtime.exceptionThrown")
        FErrors.push_back(parameters.dump());
    else if (method == "Runtime.consoleAPICalled" && parameters.value("type", "") == "error")
        FErrors.push_back(parameters.value("args", json::array()).dump());
    else if (method == "Log.entryAdded" && entry.value("level", "") == "error")
        FErrors.push_back(entry.value("text", "") + " " + entry.value("url", ""));
}

void TBrowser::AwaitEvent(const std::string& method)
{
    // The event found stays in the list until the next Load clears it, so a second wait for the
    // same name returns at once. Answers read here are dropped, as no Call is waiting for one.
    while (std::find(FEvents.begin(), FEvents.end(), method) == FEvents.end()) {
        const json message = Receive();
        if (!message.contains("id"))
            Note(message);
    }
}
