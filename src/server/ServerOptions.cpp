#include "server/ServerOptions.h"

#include <arpa/inet.h>
#include <charconv>

namespace {

std::optional<TServerOptions> Refuse(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

// A whole decimal number within the bounds; nothing for anything else.
std::optional<long> Number(std::string_view text, long least, long most)
{
    long value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || value < least || value > most)
        return std::nullopt;
    return value;
}

// The numeric text of an address of the family, as inet_ntop writes it.
std::optional<std::string> Canonical(int family, const std::string& host)
{
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(family, host.c_str(), bytes) != 1 || !inet_ntop(family, bytes, text, sizeof text))
        return std::nullopt;
    return std::string(text);
}

// One option's name and value, "--name=value" or "--name value".
struct TArgument {
    std::string Name;
    std::optional<std::string> Value;
};

}

bool ReadListenAddress(std::string_view text, std::string& address, unsigned short& port)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string host(text.substr(0, colon));
    const std::optional<long> number = Number(text.substr(colon + 1), 0, 65535);
    if (!number)
        return false;
    std::optional<std::string> parsed;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        parsed = Canonical(AF_INET6, host.substr(1, host.size() - 2));
    else if (host == "localhost")
        parsed = "127.0.0.1";
    else
        parsed = Canonical(AF_INET, host);
    if (!parsed)
        return false;
    address = *parsed;
    port = static_cast<unsigned short>(*number);
    return true;
}

std::optional<TServerOptions> ReadServerOptions(const std::vector<std::string>& arguments, std::string* error)
{
    TServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        TArgument argument{arguments[i], std::nullopt};
        const std::size_t equals = argument.Name.find('=');
        if (argument.Name.starts_with("--") && equals != std::string::npos) {
            argument.Value = argument.Name.substr(equals + 1);
            argument.Name.resize(equals);
        }
        auto take = [&]() -> std::optional<std::string> {
            if (argument.Value)
                return argument.Value;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        const std::string& name = argument.Name;
        if (name == "--help" || name == "-h") {
            options.Help = true;
        } else if (name == "--version") {
            options.Version = true;
        } else if (name == "--behind-proxy" && !argument.Value) {
            options.BehindProxy = true;
        } else if (name == "--listen") {
            const std::optional<std::string> text = take();
            if (!text || !ReadListenAddress(*text, options.Address, options.Port))
                return Refuse(error, "--listen takes ADDR:PORT, such as 127.0.0.1:8080 or [::]:8080");
        } else if (name == "--database") {
            const std::optional<std::string> text = take();
            if (!text || text->empty())
                return Refuse(error, "--database takes a file or a postgresql:// address");
            options.Database = *text;
        } else if (name == "--backup") {
            const std::optional<std::string> text = take();
            if (!text || text->empty())
                return Refuse(error, "--backup takes the file to write the copy to");
            options.Backup = *text;
        } else if (name == "--uploads-per-minute") {
            const std::optional<std::string> text = take();
            const std::optional<long> count = text ? Number(*text, 0, 1000000000) : std::nullopt;
            if (!count)
                return Refuse(error, "--uploads-per-minute takes a count, 0 for no limit");
            options.UploadsPerMinute = static_cast<int>(*count);
        } else if (name == "--max-connections") {
            const std::optional<std::string> text = take();
            const std::optional<long> count = text ? Number(*text, 1, 1000000) : std::nullopt;
            if (!count)
                return Refuse(error, "--max-connections takes a count of at least 1");
            options.MaxConnections = static_cast<std::size_t>(*count);
        } else if (name == "--threads") {
            const std::optional<std::string> text = take();
            const std::optional<long> count = text ? Number(*text, 1, 256) : std::nullopt;
            if (!count)
                return Refuse(error, "--threads takes a count from 1 to 256");
            options.Threads = static_cast<int>(*count);
        } else {
            return Refuse(error, "Unknown argument: " + arguments[i]);
        }
    }
    return options;
}

std::string ServerUsage()
{
    return "Usage: blokkari-server [OPTION]...\n"
           "The Blokkari high-score server: takes the game's uploads at /cgi-brenmoor/HighScore and shows\n"
           "each table as a web page (and as JSON to \"Accept: application/json\").\n"
           "\n"
           "  --listen ADDR:PORT        where to listen (default 127.0.0.1:8080; [::]:8080 for every\n"
           "                            address, IPv6 and IPv4)\n"
           "  --database FILE           a SQLite file, created when missing (default blokkari-scores.sqlite)\n"
           "  --database postgresql://user[:password]@host[:port]/database\n"
           "                            a PostgreSQL database, which any number of servers may share;\n"
           "                            without a password in it, PGPASSWORD or the password file gives it\n"
           "  --backup FILE             write a consistent copy of the SQLite database to FILE (mode 0600),\n"
           "                            also while a server runs on it, and end\n"
           "  --uploads-per-minute N    uploads one client may send a minute before 429 (default 600;\n"
           "                            0 for no limit); an IPv6 client counts by its /64\n"
           "  --behind-proxy            the client is the last address of X-Forwarded-For (set it in the proxy)\n"
           "  --max-connections N       open connections at most (default: what the descriptor limit allows)\n"
           "  --threads N               threads that serve connections (default: one a core)\n"
           "  --help                    this text\n"
           "  --version                 the version\n"
           "\n"
           "An upload is answered only once it is committed durably. One access-log line per request goes\n"
           "to standard error. SIGTERM or SIGINT ends the server after the requests under way are answered\n"
           "(a second one at once); SIGHUP is ignored, with a log line: the options are read only at start.\n"
           "Under systemd (Type=notify) it reports READY=1 once it listens with the database open.\n";
}
