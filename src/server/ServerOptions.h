#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of blokkari-server.
struct TServerOptions {
    // A numeric address: "127.0.0.1", "::" for every address of both families.
    std::string Address = "127.0.0.1";
    unsigned short Port = 8080;
    // A SQLite file or a postgresql:// address.
    std::string Database = "blokkari-scores.sqlite";
    int UploadsPerMinute = 600;
    bool BehindProxy = false;
    // 0: as many as the descriptor limit leaves room for.
    std::size_t MaxConnections = 0;
    // 0: one a core.
    int Threads = 0;
    bool Help = false;
    bool Version = false;
    // Where to write a copy of the SQLite database, instead of serving it.
    std::optional<std::string> Backup;
};

// Reads the arguments after the program's name; nothing, with the reason in
// error, for a command line it cannot take.
std::optional<TServerOptions> ReadServerOptions(const std::vector<std::string>& arguments, std::string* error);

// "ADDR:PORT": an IPv4 address, "[IPv6]" or "localhost", and a port; the
// address as numeric text.
bool ReadListenAddress(std::string_view text, std::string& address, unsigned short& port);

// What --help prints.
std::string ServerUsage();
