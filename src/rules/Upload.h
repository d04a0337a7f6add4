#pragma once

#include "rules/HighScoreTables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The texts of an upload to the high-score server, Windows-1252 bytes.

// Letters A to Z, a to z and "?" pass; every other byte becomes "%" and two
// upper-case hexadecimal digits.
std::string EncodeUpload(const std::string& text);

// The part of every request before its entry: the prefix, the colour count as
// the selector shows it, "?", the encoded organisation ("Unknown" for an empty
// one) and "?".
std::string UploadCommonPart(const std::string& prefix, const std::string& colourCount,
                             const std::string& organisation);

// One row as eleven fields joined by "?", encoded: the date and time, score,
// level, name ("Missing" when empty), e-mail address (the placeholder when
// empty) and check value.
std::string UploadEntryPart(const THighScoreEntry& entry, const std::string& placeholderEmail);

// The start of every address on the server host (host or host:port); the
// colour count alone after it is the server's page of that table.
std::string HighScoreServerPrefix(const std::string& host);

// A server's host and port, taken apart: an IPv6 address without its brackets.
struct TServerAddress {
    std::string Host;
    std::optional<std::uint16_t> Port;
};

// A host name or address with an optional port, and nothing else; none for
// any other text.
std::optional<TServerAddress> ParseServerAddress(const std::string& text);
bool IsServerAddress(const std::string& text);

// The colour count of the upload start: exactly the arguments "UL" and a
// table file's path, whose character five places from the end is the count
// (0 standing for 10). Nothing for any other command line.
std::optional<int> UploadRequest(const std::vector<std::string>& arguments);
