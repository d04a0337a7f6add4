#include "platform/HttpAnswer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view HeadEnd = "\r\n\r\n";

const char* const NotHttp = "The server's answer is not HTTP";
const char* const InvalidStatus = "The server's answer has an invalid status";
const char* const InvalidHeaderLine = "The server's answer has an invalid header line";
const char* const InvalidContentLength = "The server's answer has an invalid Content-Length";
const char* const CutOff = "The server's answer was cut off";
const char* const NoAnswer = "The server closed the connection without an answer";
const char* const HeadTooLong = "Answer header too long";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The characters a header field's name is made of.
bool IsNameChar(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
           || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A line break or a zero byte inside a line would let a field hide in another.
bool IsPlainLine(std::string_view line)
{
    return line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view name, std::string_view lowerCase)
{
    return std::ranges::equal(name, lowerCase,
                              [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; });
}

// What one complete head says: its status and reason, or why it is none.
struct THead {
    int Status = 0;
    std::string Reason;
    const char* Fault = nullptr;
};

// "HTTP/1.1 200 OK": a version, three digits and a reason, which may be missing.
THead ReadStatusLine(std::string_view line)
{
    if (line.size() < 9 || !line.starts_with("HTTP/") || !IsDigit(line[5]) || line[6] != '.' || !IsDigit(line[7])
        || line[8] != ' ' || !IsPlainLine(line))
        return {0, {}, NotHttp};
    const std::string_view status = line.substr(9);
    if (status.size() < 3 || status[0] < '1' || status[0] > '5' || !IsDigit(status[1]) || !IsDigit(status[2])
        || (status.size() > 3 && status[3] != ' '))
        return {0, {}, InvalidStatus};
    const int code = (status[0] - '0') * 100 + (status[1] - '0') * 10 + (status[2] - '0');
    return {code, std::string(Trimmed(status.substr(3))), nullptr};
}

struct TField {
    std::string_view Name;
    std::string Value;
};

// The fields after the status line, one a line; a line that begins with a
// blank continues the field before it. Nothing when a line is no field.
std::optional<std::vector<TField>> ReadFields(std::string_view lines)
{
    std::vector<TField> fields;
    while (!lines.empty()) {
        const std::size_t end = std::min(lines.find(LineEnd), lines.size());
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(std::min(end + LineEnd.size(), lines.size()));
        const std::size_t colon = line.find(':');
        if (!IsPlainLine(line))
            return std::nullopt;
        if (!line.empty() && IsBlank(line.front()) && !fields.empty())
            fields.back().Value.append(" ").append(Trimmed(line));
        else if (colon != std::string_view::npos && colon > 0
                 && std::ranges::all_of(line.substr(0, colon), IsNameChar))
            fields.push_back({line.substr(0, colon), std::string(Trimmed(line.substr(colon + 1)))});
        else
            return std::nullopt;
    }
    return fields;
}

// The body is not read, but a length that is no number is no HTTP.
bool ValidContentLength(const std::string& value)
{
    return !value.empty() && std::ranges::all_of(value, IsDigit);
}

THead ReadHead(std::string_view head)
{
    const std::size_t lineEnd = std::min(head.find(LineEnd), head.size());
    THead read = ReadStatusLine(head.substr(0, lineEnd));
    if (read.Fault)
        return read;
    const std::optional<std::vector<TField>> fields
        = ReadFields(head.substr(std::min(lineEnd + LineEnd.size(), head.size())));
    if (!fields)
        read.Fault = InvalidHeaderLine;
    else if (std::ranges::any_of(*fields, [](const TField& field) {
                 return SameName(field.Name, "content-length") && !ValidContentLength(field.Value);
             }))
        read.Fault = InvalidContentLength;
    return read;
}

}

void THttpAnswer::Receive(std::string_view bytes)
{
    if (FDone)
        return;
    const std::size_t held = FBytes.size();
    FBytes.append(bytes.substr(0, MaxHeadBytes - held));
    // Only the new bytes are searched, and the few before them that may begin the head's end.
    std::size_t from = std::max(FHeadStart, held - std::min(held, HeadEnd.size() - 1));
    for (std::size_t end; !FDone && (end = FBytes.find(HeadEnd, from)) != std::string::npos; from = FHeadStart) {
        TakeHead(std::string_view(FBytes).substr(FHeadStart, end - FHeadStart));
        FHeadStart = end + HeadEnd.size();
    }
    if (!FDone && FBytes.size() == MaxHeadBytes)
        Finish(HeadTooLong);
}

void THttpAnswer::Closed()
{
    if (!FDone)
        Finish(FBytes.size() == FHeadStart ? NoAnswer : CutOff);
}

// An interim answer leaves the answer open; the final one decides it.
void THttpAnswer::TakeHead(std::string_view head)
{
    const THead read = ReadHead(head);
    if (read.Fault)
        Finish(read.Fault);
    else if (read.Status >= 400)
        Finish(read.Reason.empty() ? "HTTP status " + std::to_string(read.Status) : read.Reason);
    else if (read.Status >= 200)
        Finish(std::nullopt);
}

void THttpAnswer::Finish(std::optional<std::string> failure)
{
    FDone = true;
    FFailure = std::move(failure);
}
