#include "server/SiteAddress.h"

#include "server/HexDigit.h"
#include "server/Protocol.h"
#include "server/Windows1252.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr std::string_view TablesPath = "/tables/";
constexpr std::string_view OrganisationsPath = "/organisations/";
constexpr std::string_view PlayersPath = "/players/";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '.' || c == '_'
        || c == '~';
}

// The text of a part of an address: its escapes decoded, and only when it
// is the UTF-8 of texts the game can send (every stored text is), without
// the zero byte that no upload holds.
std::optional<std::string> Decoded(std::string_view part)
{
    std::string text;
    for (std::size_t at = 0; at < part.size(); ++at) {
        if (part[at] != '%') {
            text += part[at];
            continue;
        }
        const int high = at + 2 < part.size() ? HexDigit(part[at + 1]) : -1;
        const int low = high >= 0 ? HexDigit(part[at + 2]) : -1;
        if (low < 0 || high + low == 0)
            return std::nullopt;
        text += static_cast<char>(high * 16 + low);
        at += 2;
    }
    if (FromWindows1252(ToWindows1252(text)) != text)
        return std::nullopt;
    return text;
}

template <typename TNumber>
std::optional<TNumber> Number(std::string_view text)
{
    TNumber value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> ColourCount(std::string_view text)
{
    const std::optional<int> count = Number<int>(text);
    if (!count || *count < MinColourCount || *count > MaxColourCount)
        return std::nullopt;
    return count;
}

// "YYYY-MM-DD hh:mm" as "YYYYMMDDhhmm", and back.
std::string CompactTime(std::string_view playedAt)
{
    std::string compact;
    for (const char c : playedAt)
        if (IsDigit(c))
            compact += c;
    return compact;
}

std::optional<std::string> PlayedAt(std::string_view compact)
{
    if (compact.size() != 12 || !std::all_of(compact.begin(), compact.end(), IsDigit))
        return std::nullopt;
    const auto part = [&](std::size_t at, std::size_t length) { return std::string(compact.substr(at, length)); };
    return part(0, 4) + '-' + part(4, 2) + '-' + part(6, 2) + ' ' + part(8, 2) + ':' + part(10, 2);
}

std::vector<std::string_view> Split(std::string_view text, char separator, std::size_t most)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < most) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

std::optional<TGameCursor> Cursor(std::string_view text)
{
    const std::vector<std::string_view> parts = Split(text, ',', 6);
    if (parts.size() != 6)
        return std::nullopt;
    const std::optional<int> rank = Number<int>(parts[0]);
    const std::optional<int> score = Number<int>(parts[1]);
    const std::optional<std::string> playedAt = PlayedAt(parts[2]);
    const std::optional<int> level = Number<int>(parts[3]);
    const std::optional<int> colourCount = Number<int>(parts[4]);
    std::optional<std::string> name = Decoded(parts[5]);
    if (!rank || !score || !playedAt || !level || !colourCount || !name)
        return std::nullopt;
    return TGameCursor{*rank, *score, *playedAt, std::move(*name), *level, *colourCount};
}

std::string CursorText(const TGameCursor& cursor)
{
    return std::to_string(cursor.Rank) + ',' + std::to_string(cursor.Score) + ',' + CompactTime(cursor.PlayedAt) + ','
        + std::to_string(cursor.Level) + ',' + std::to_string(cursor.ColourCount) + ','
        + PercentEncoded(cursor.Name);
}

// Reads "after" and "colours" from the query into the page; other
// parameters are no concern of the pages. False when one does not read.
bool ReadQuery(std::string_view query, bool withColours, TGamesPage& page)
{
    if (query.empty())
        return true;
    for (const std::string_view parameter : Split(query, '&', std::string_view::npos)) {
        const std::vector<std::string_view> pair = Split(parameter, '=', 2);
        const std::string_view value = pair.size() == 2 ? pair[1] : std::string_view();
        if (pair[0] == "after") {
            page.After = Cursor(value);
            if (!page.After)
                return false;
        } else if (pair[0] == "colours" && withColours) {
            page.ColourCount = ColourCount(value);
            if (!page.ColourCount)
                return false;
        }
    }
    return true;
}

// The page whose name (an organisation's, a player's) follows the prefix.
TSiteRead Named(std::string_view rest, std::string_view query, std::optional<std::string> TGamesPage::*field)
{
    TSiteRead read;
    if (rest.find('/') != std::string_view::npos)
        return read;
    read.Ask = TSiteAsk::Malformed;
    (read.Page.*field) = Decoded(rest);
    if ((read.Page.*field) && ReadQuery(query, true, read.Page))
        read.Ask = TSiteAsk::Page;
    return read;
}

TSiteRead Table(std::string_view rest, std::string_view query)
{
    TSiteRead read;
    read.Page.ColourCount = ColourCount(rest);
    if (!read.Page.ColourCount)
        return read;
    read.Ask = ReadQuery(query, false, read.Page) ? TSiteAsk::Page : TSiteAsk::Malformed;
    return read;
}

}

std::string PercentEncoded(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        if (IsUnreserved(c)) {
            encoded += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += Hex[byte >> 4];
        encoded += Hex[byte & 0xF];
    }
    return encoded;
}

std::string PageAddressOf(const TGamesPage& page)
{
    std::string address;
    std::vector<std::string> parameters;
    if (page.Player)
        address = std::string(PlayersPath) + PercentEncoded(*page.Player);
    else if (page.Organisation)
        address = std::string(OrganisationsPath) + PercentEncoded(*page.Organisation);
    else
        address = std::string(TablesPath) + std::to_string(page.ColourCount.value_or(MinColourCount));
    if ((page.Player || page.Organisation) && page.ColourCount)
        parameters.push_back("colours=" + std::to_string(*page.ColourCount));
    if (page.After)
        parameters.push_back("after=" + CursorText(*page.After));
    for (std::size_t i = 0; i < parameters.size(); ++i)
        address += (i == 0 ? '?' : '&') + parameters[i];
    return address;
}

TSiteRead ReadSiteAddress(std::string_view path, std::string_view query)
{
    if (path.starts_with(TablesPath))
        return Table(path.substr(TablesPath.size()), query);
    if (path.starts_with(OrganisationsPath))
        return Named(path.substr(OrganisationsPath.size()), query, &TGamesPage::Organisation);
    if (path.starts_with(PlayersPath))
        return Named(path.substr(PlayersPath.size()), query, &TGamesPage::Player);
    return {};
}
