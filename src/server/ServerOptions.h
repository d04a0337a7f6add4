#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of blokkari-server.
struct TServerOptions {
    QHostAddress Address{QHostAddress::LocalHost};
    quint16 Port = 8080;
    // A SQLite file or a postgresql:// address.
    QString Database = QStringLiteral("blokkari-scores.sqlite");
    int UploadsPerMinute = 600;
    bool BehindProxy = false;
    bool Help = false;
};

// Reads the arguments after the program's name; nothing, with the reason in
// error, for a command line it cannot take.
std::optional<TServerOptions> ReadServerOptions(const QStringList& arguments, QString* error);

// "ADDR:PORT": an IPv4 address, "[IPv6]" or "localhost", and a port.
bool ReadListenAddress(const QString& text, QHostAddress& address, quint16& port);

// What --help prints.
QString ServerUsage();
