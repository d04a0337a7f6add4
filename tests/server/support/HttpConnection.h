#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One answer as a plain HTTP/1.1 client reads it.
struct THttpAnswer {
    int Status = 0;
    std::string Reason;
    // Names in lower case.
    std::map<std::string, std::string> Headers;
    std::string Body;

    std::string Header(const std::string& lowerCaseName) const;
};

// A keep-alive connection to 127.0.0.1 (or another IPv4 address) over a plain
// socket, for the tests and the load generator: requests go out byte for byte
// as given.
class THttpConnection {
public:
    explicit THttpConnection(unsigned short port, std::chrono::milliseconds timeLimit = std::chrono::seconds(10));
    // The host as an IPv4 address in numeric text, such as "10.213.7.2".
    THttpConnection(const std::string& host, unsigned short port,
                    std::chrono::milliseconds timeLimit = std::chrono::seconds(10));
    ~THttpConnection();
    THttpConnection(const THttpConnection&) = delete;
    THttpConnection& operator=(const THttpConnection&) = delete;

    void Send(std::string_view bytes);
    // Reads one answer; a HEAD answer has no body. Raises std::runtime_error
    // when the connection closes first or the time limit passes.
    THttpAnswer Read(bool head = false);
    // "GET target HTTP/1.1" with a Host header and the given header lines.
    THttpAnswer Get(const std::string& target, const std::vector<std::string>& headers = {});
    // True when the server closes the connection within the time limit.
    bool ClosedByServer();

private:
    void Fill();

    int FSocket = -1;
    std::chrono::milliseconds FTimeLimit;
    std::string FReceived;
};

// One GET on a connection of its own.
THttpAnswer HttpGet(unsigned short port, const std::string& target, const std::vector<std::string>& headers = {});

// How often the part stands in the text (a page's rows, say).
int CountOf(const std::string& text, const std::string& part);
