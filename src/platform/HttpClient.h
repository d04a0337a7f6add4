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

    // A plain GET of URL with "Pragma: no-cache"; no redirect is followed.
    // It ends as soon as the final head of the answer is in (interim 1xx
    // answers skipped, the body not waited for). Raises the library's
    // exception with the reason: the status line's reason for a status of 400
    // or more, the network's for a host not found or a connection refused or
    // reset, ours for an answer that is not HTTP, is malformed, is cut off or
    // has a head over 64 KB, for no answer in time, or for a Get while one is out.
    void Get();

private:
    std::chrono::milliseconds FTimeLimit;
    bool FBusy = false;
};
