#pragma once

#include <optional>
#include <string>

// Where the scores live: a SQLite file, or a PostgreSQL database given as
// "postgresql://user[:password]@host[:port]/database".
struct TDatabaseAddress {
    enum TKind { SQLite, PostgreSQL };
    TKind Kind = SQLite;
    // The SQLite file.
    std::string File;
    // PostgreSQL. Without a password here, libpq takes the one of PGPASSWORD
    // or of the password file, as for any of its programs.
    std::string User;
    std::string Password;
    std::string Host;
    int Port = 5432;
    std::string Database;

    // The address for a log line or a message: never the password.
    std::string Shown() const;
};

// Reads the value of --database. Nothing, with the reason in error, for an
// address that cannot be read.
std::optional<TDatabaseAddress> ReadDatabaseAddress(const std::string& text, std::string* error = nullptr);
