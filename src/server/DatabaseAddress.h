#pragma once

#include <QString>
#include <optional>

// Where the scores live: a SQLite file, or a PostgreSQL database given as
// "postgresql://user[:password]@host[:port]/database".
struct TDatabaseAddress {
    enum TKind { SQLite, PostgreSQL };
    TKind Kind = SQLite;
    // The SQLite file.
    QString File;
    // PostgreSQL.
    QString User;
    QString Password;
    QString Host;
    int Port = 5432;
    QString Database;

    // The address for a log line or a message: never the password.
    QString Shown() const;
};

// Reads the value of --database. A PostgreSQL address without a password
// takes the one of PGPASSWORD, when set. Nothing, with the reason in error,
// for an address that cannot be read.
std::optional<TDatabaseAddress> ReadDatabaseAddress(const QString& text, QString* error = nullptr);
