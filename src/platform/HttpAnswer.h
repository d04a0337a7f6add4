#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A server's answer read as it arrives, up to the end of its final head:
// interim answers (1xx) are skipped, the final status line and header fields
// are checked, and the body is never waited for. Each byte is looked at a
// bounded number of times, and at most MaxHeadBytes are held.
class THttpAnswer {
public:
    // The heads of one answer together, interim ones included.
    static constexpr std::size_t MaxHeadBytes = 64 * 1024;

    // The next bytes from the server; those after the outcome are not read.
    void Receive(std::string_view bytes);
    // The server ended the connection: an answer still without its final
    // head fails.
    void Closed();

    bool Done() const { return FDone; }
    // Once done: why the request failed, or nothing for a final status below 400.
    const std::optional<std::string>& Failure() const { return FFailure; }
    // The bytes of the answer held so far.
    std::size_t Buffered() const { return FBytes.size(); }

private:
    void TakeHead(std::string_view head);
    void Finish(std::optional<std::string> failure);

    std::string FBytes;
    // Where in FBytes the head being read begins.
    std::size_t FHeadStart = 0;
    bool FDone = false;
    std::optional<std::string> FFailure;
};
