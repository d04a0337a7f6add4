/*
 * Formats one log line per answered request and hands finished lines to a sink or standard error.
 * AccessLogLine escapes the client, method, target and outcome before joining them with spaces;
 * WriteLog passes its line on as it stands, so escaping is up to whoever builds the line.
 */
#include "server/AccessLog.h"

#include "server/Protocol.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr std::size_t MaxLoggedTarget = 512;

std::string UtcTime(std::chrono::system_clock::time_point at)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    // 1234 ms after the epoch splits into second 1 and the fraction ".234".
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds % 1000));
    return text;
}

// A long target is cut before its fields, so no address shows in what is kept.
std::string LoggedTarget(std::string_view target)
{
    if (target.empty())
        return "-";
    if (target.size() <= MaxLoggedTarget)
        return EscapedForLog(TargetForLog(target));
    // Without a "?" the mark is npos and the cut falls at 512 bytes. The limit counts bytes before
    // escaping, which can turn one byte into four characters.
    const std::size_t mark = target.find('?');
    return EscapedForLog(target.substr(0, std::min(mark, MaxLoggedTarget))) + "?...";
}

}

std::string EscapedForLog(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Escaping the backslash too keeps a literal "\x0A" in the text apart from an escaped line
        // feed.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            escaped += c;
            continue;
        }
        escaped += "\\x";
        escaped += Hex[byte >> 4];
        escaped += Hex[byte & 0xf];
    }
    return escaped;
}

std::string AccessLogLine(std::chrono::system_clock::time_point at, std::string_view client, std::string_view method,
                          std::string_view target, int status, std::string_view outcome, double milliseconds)
{
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3fms", milliseconds);
    // Quotes hold an outcome of several words together as one field.
    const bool phrase = outcome.find(' ') != std::string_view::npos;
    return UtcTime(at) + ' ' + EscapedForLog(client.empty() ? "-" : client) + ' '
        + EscapedForLog(method.empty() ? "-" : method.substr(0, 16)) + ' ' + LoggedTarget(target) + ' '
        + std::to_string(status) + ' ' + (phrase ? "\"" : "") + EscapedForLog(outcome.empty() ? "-" : outcome)
        + (phrase ? "\" " : " ") + duration;
}

void WriteLog(const TLogSink& sink, std::string_view line)
{
    if (sink) {
        sink(line);
        return;
    }
    // The line end is joined on first, so that it goes out in the same call as the text.
    std::string whole(line);
    whole += '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, whole.data(), whole.size());
}
