#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// Where each log line goes, without its line end: standard error when empty.
using TLogSink = std::function<void(std::string_view)>;

// Every byte outside printable ASCII as "\xNN", and the backslash as "\x5C",
// so that no text from a client can draw a line of its own.
std::string EscapedForLog(std::string_view text);

// One line for one answered request: UTC time, client, method, target (the
// e-mail address left out, escaped, cut after 512 bytes), status, outcome and
// milliseconds since the request began. Empty method or target show as "-".
std::string AccessLogLine(std::chrono::system_clock::time_point at, std::string_view client, std::string_view method,
                          std::string_view target, int status, std::string_view outcome, double milliseconds);

// Writes the line to the sink, or to standard error in one write.
void WriteLog(const TLogSink& sink, std::string_view line);
