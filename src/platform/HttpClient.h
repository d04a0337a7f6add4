#pragma once

#include <chrono>
#include <string>

// The HTTP client of the high-score window: set URL, then Get. One request
// at a time; while it is out, a local event loop keeps every window live.
class HttpClient {
public:
    // How long a request may wait for its complete answer.
    static constexpr std::chrono::milliseconds TimeLimit{15000};

    explicit HttpClient(std::chrono::milliseconds timeLimit = TimeLimit) : FTimeLimit(timeLimit) {}

    // "http://host[:port]/path?query", sent byte for byte as it stands.
    std::string URL;

    // A plain GET of URL with "Pragma: no-cache"; the answer's body is read
    // and dropped, and no redirect is followed. Raises the library's exception
    // with the reason: the status line's reason for a status of 400 or more,
    // the network's for a host not found or a connection refused or reset,
    // ours for no complete answer in time or for a Get while one is out.
    void Get();

private:
    std::chrono::milliseconds FTimeLimit;
    bool FBusy = false;
};
