/*
 * A blocking HTTP/1.1 client on one TCP socket. Requests are written as given, and received bytes
 * gather in FReceived, which Fill alone extends. Read takes exactly one answer off its front and
 * leaves what follows, so several requests may be sent before their answers are read in order.
 * Failures are raised as exceptions, and ClosedByServer tells a closed connection from a timeout
 * by the text of the one Fill raises.
 */
#include "support/HttpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Changes ASCII letters only, whatever the locale, which suits header names.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Text of blanks alone gives an empty string. A carriage return is cut at the end only.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}

std::string THttpAnswer::Header(const std::string& lowerCaseName) const
{
    // A missing header and an empty one both give an empty string. The name must be in lower case,
    // as Read stores them so.
    const auto found = Headers.find(lowerCaseName);
    return found == Headers.end() ? std::string() : found->second;
}

THttpConnection::THttpConnection(unsigned short port, std::chrono::milliseconds timeLimit)
    : THttpConnection("127.0.0.1", port, timeLimit)
{
}

THttpConnection::THttpConnection(const std::string& host, unsigned short port, std::chrono::milliseconds timeLimit)
    : FTimeLimit(timeLimit)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host);
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0)
        throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    // Small writes go out at once instead of waiting to be joined with later ones.
    const int one = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Copied before close, which may change errno.
        const std::string reason = std::strerror(errno);
        ::close(FSocket);
        throw std::runtime_error("connect to " + host + " port " + std::to_string(port) + ": " + reason);
    }
}

THttpConnection::~THttpConnection()
{
    if (FSocket >= 0)
        ::close(FSocket);
}

void THttpConnection::Send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // The kernel may take only part of the bytes, so the loop sends the rest. MSG_NOSIGNAL
        // turns a connection closed by the peer into an error here, where SIGPIPE would end the
        // process.
        const ssize_t sent = ::send(FSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("send: " + std::string(std::strerror(errno)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// More bytes, or an exception.
void THttpConnection::Fill()
{
    pollfd wanted{FSocket, POLLIN, 0};
    // The limit holds for each wait, so an answer that comes in pieces may take longer in all.
    const int ready = ::poll(&wanted, 1, static_cast<int>(FTimeLimit.count()));
    if (ready == 0)
        throw std::runtime_error("no answer in time");
    char buffer[65536];
    const ssize_t received = ::recv(FSocket, buffer, sizeof buffer, 0);
    // Nothing was added, but the callers loop on their own condition and call again.
    if (received < 0 && errno == EINTR)
        return;
    // Covers an orderly close (0) and errors such as a reset. ClosedByServer compares this exact
    // text, so the two must change together.
    if (received <= 0)
        throw std::runtime_error("the server closed the connection");
    FReceived.append(buffer, static_cast<std::size_t>(received));
}

THttpAnswer THttpConnection::Read(bool head)
{
    std::size_t end;
    while ((end = FReceived.find("\r\n\r\n")) == std::string::npos)
        Fill();
    THttpAnswer answer;
    // The block leaves out the blank line, and the erase removes its 4 bytes too, so FReceived
    // then starts at the body.
    const std::string block = FReceived.substr(0, end);
    FReceived.erase(0, end + 4);
    std::size_t lineEnd = block.find("\r\n");
    const std::string statusLine = block.substr(0, lineEnd);
    const std::size_t space = statusLine.find(' ');
    if (space == std::string::npos)
        throw std::runtime_error("not an HTTP answer: " + statusLine);
    // In "HTTP/1.1 404 Not Found" the space is at 8, the code at 9 to 11 and the reason from 13,
    // which is space + 5.
    answer.Status = std::stoi(statusLine.substr(space + 1, 3));
    answer.Reason = statusLine.size() > space + 5 ? statusLine.substr(space + 5) : std::string();
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = block.find("\r\n", start);
        // The last line of the block has no line end and runs to the block's end. A line without a
        // colon is skipped, and a repeated name keeps its last value.
        const std::string line = block.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            answer.Headers[Lower(Trimmed(line.substr(0, colon)))] = Trimmed(line.substr(colon + 1));
    }
    // A HEAD answer may state a length yet sends no body, so waiting for those bytes would run
    // into the time limit. Without the header the body is empty.
    const std::size_t length = head ? 0 : std::stoul(answer.Header("content-length").empty() ? "0" : answer.Header("content-length"));
    while (FReceived.size() < length)
        Fill();
    answer.Body = FReceived.substr(0, length);
    FReceived.erase(0, length);
    return answer;
}

THttpAnswer THttpConnection::Get(const std::string& target, const std::vector<std::string>& headers)
{
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Header lines are given without a line end. The blank line that ends the request is added
    // below.
    for (const std::string& header : headers)
        request += header + "\r\n";
    Send(request + "\r\n");
    return Read();
}

bool THttpConnection::ClosedByServer()
{
    try {
        // Only an exception ends this loop. Bytes that still arrive are kept in FReceived, and a
        // timeout gives false.
        for (;;)
            Fill();
    } catch (const std::runtime_error& error) {
        return std::string(error.what()) == "the server closed the connection";
    }
}

THttpAnswer HttpGet(unsigned short port, const std::string& target, const std::vector<std::string>& headers)
{
    THttpConnection connection(port);
    return connection.Get(target, headers);
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    // Moves on by one character, so overlapping places count: "aa" stands twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
