/*
 * Builds the encoded texts of a high-score upload and checks the texts that name a server or start
 * an upload. UploadCommonPart and UploadEntryPart make the two parts of a request, each passing
 * its own values through EncodeUpload, while the prefix and colour count go in as given.
 * ParseServerAddress splits off the port before it checks the host, and IsServerAddress keeps just
 * its yes or no.
 */
#include "rules/Upload.h"

#include <cstdio>

namespace {

bool PassesUnencoded(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '?';
}

std::string OrDefault(const std::string& text, const std::string& fallback)
{
    return text.empty() ? fallback : text;
}

bool IsHostCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsHostName(const std::string& host)
{
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (const char c : host)
        if (!IsHostCharacter(c))
            return false;
    return true;
}

// "[" IPv6 address "]".
bool IsBracketedAddress(const std::string& host)
{
    if (host.size() < 4 || host.front() != '[' || host.back() != ']')
        return false;
    for (std::size_t i = 1; i + 1 < host.size(); ++i) {
        const char c = host[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
            return false;
    }
    return true;
}

bool IsPort(const std::string& port)
{
    // Five digits at most keep std::stol from overflowing: "99999" still converts and is then
    // refused by the range, as is "0".
    if (port.empty() || port.size() > 5)
        return false;
    for (const char c : port)
        if (c < '0' || c > '9')
            return false;
    const long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

}

std::string EncodeUpload(const std::string& text)
{
    std::string encoded;
    for (const char character : text) {
        // Where char is signed, 0xE9 would be negative and print as more than two digits; as a
        // byte it gives "%E9". Digits are escaped too, so "10" becomes "%31%30".
        const auto byte = static_cast<unsigned char>(character);
        if (PassesUnencoded(byte)) {
            encoded += character;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

std::string UploadCommonPart(const std::string& prefix, const std::string& colourCount,
                             const std::string& organisation)
{
    return prefix + colourCount + "?" + EncodeUpload(OrDefault(organisation, "Unknown")) + "?";
}

std::string UploadEntryPart(const THighScoreEntry& entry, const std::string& placeholderEmail)
{
    // The row is encoded once, after joining: EncodeUpload lets "?" pass, so the separators
    // survive. The check value comes last and has none after it.
    std::string fields;
    for (const int number : {int{entry.Year}, int{entry.Month}, int{entry.Day}, int{entry.Hour}, int{entry.Minute},
                             int{entry.Second}, int{entry.Score}, int{entry.Level}})
        fields += std::to_string(number) + "?";
    fields += OrDefault(FieldText(entry.Name), "Missing") + "?";
    fields += OrDefault(FieldText(entry.Email), placeholderEmail) + "?";
    fields += std::to_string(entry.CheckValue);
    return EncodeUpload(fields);
}

std::string HighScoreServerPrefix(const std::string& host)
{
    return "http://" + host + "/cgi-brenmoor/HighScore?";
}

std::optional<TServerAddress> ParseServerAddress(const std::string& text)
{
    const std::size_t bracket = text.rfind(']');
    const std::size_t colon = text.rfind(':');
    // A colon starts a port just when it follows the last "]": "[::1]:80" has port 80, "[::1]"
    // none. Without brackets "::1" splits into host ":" and port "1", and the host checks refuse
    // it.
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    const std::string host = hasPort ? text.substr(0, colon) : text;
    if (hasPort && !IsPort(text.substr(colon + 1)))
        return std::nullopt;
    if (!IsHostName(host) && !IsBracketedAddress(host))
        return std::nullopt;
    TServerAddress address{host.starts_with('[') ? host.substr(1, host.size() - 2) : host, std::nullopt};
    if (hasPort)
        address.Port = static_cast<std::uint16_t>(std::stoi(text.substr(colon + 1)));
    return address;
}

bool IsServerAddress(const std::string& text)
{
    return ParseServerAddress(text).has_value();
}

std::optional<int> UploadRequest(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 2 || arguments[0] != "UL" || arguments[1].size() < 5)
        return std::nullopt;
    // For "t3.dat" the index is 6 - 5 = 1, which gives '3' and the count 3; the size test above
    // keeps the index from wrapping below zero.
    const int count = static_cast<unsigned char>(arguments[1][arguments[1].size() - 5]) - '0';
    return count == 0 ? 10 : count;
}
