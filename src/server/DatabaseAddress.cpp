#include "server/DatabaseAddress.h"

#include "server/HexDigit.h"

#include <string_view>

namespace {

std::optional<TDatabaseAddress> Refuse(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

// The text with its "%XX" escapes undone; nothing for a broken escape.
std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// "host[:port]", the host possibly "[IPv6]"; false when the port is no port.
bool ReadHostAndPort(std::string_view text, TDatabaseAddress& address)
{
    std::string_view host = text;
    std::string_view port;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return false;
        port = rest.empty() ? rest : rest.substr(1);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty())
            return false;
    }
    if (host.empty() || port.size() > 5)
        return false;
    int number = 0;
    for (const char c : port) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    if (!port.empty() && (number == 0 || number > 65535))
        return false;
    address.Host = std::string(host);
    if (!port.empty())
        address.Port = number;
    return true;
}

const char* const PostgresForm = "A PostgreSQL address is postgresql://user[:password]@host[:port]/database";

}

std::string TDatabaseAddress::Shown() const
{
    if (Kind == SQLite)
        return File;
    const bool ipv6 = Host.find(':') != std::string::npos;
    return "postgresql://" + User + "@" + (ipv6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port) + "/" + Database;
}

std::optional<TDatabaseAddress> ReadDatabaseAddress(const std::string& text, std::string* error)
{
    if (text.empty())
        return Refuse(error, "The database is empty");
    const std::string_view view(text);
    const std::size_t scheme = view.find("://");
    if (scheme == std::string_view::npos) {
        TDatabaseAddress address;
        address.File = text;
        return address;
    }
    const std::string_view name = view.substr(0, scheme);
    if (name != "postgresql" && name != "postgres")
        return Refuse(error, "Only SQLite files and postgresql:// addresses are known");
    const std::string_view rest = view.substr(scheme + 3);
    const std::size_t at = rest.rfind('@');
    const std::size_t slash = rest.find('/', at == std::string_view::npos ? 0 : at);
    if (at == std::string_view::npos || slash == std::string_view::npos || rest.find_first_of("?#") != std::string_view::npos)
        return Refuse(error, PostgresForm);
    const std::string_view credentials = rest.substr(0, at);
    const std::size_t colon = credentials.find(':');
    TDatabaseAddress address;
    address.Kind = TDatabaseAddress::PostgreSQL;
    const std::optional<std::string> user = PercentDecoded(credentials.substr(0, colon));
    const std::optional<std::string> password =
        colon == std::string_view::npos ? std::string() : PercentDecoded(credentials.substr(colon + 1));
    const std::optional<std::string> database = PercentDecoded(rest.substr(slash + 1));
    if (!user || !password || !database || user->empty() || database->empty()
        || database->find('/') != std::string::npos || !ReadHostAndPort(rest.substr(at + 1, slash - at - 1), address))
        return Refuse(error, PostgresForm);
    address.User = *user;
    address.Password = *password;
    address.Database = *database;
    return address;
}
