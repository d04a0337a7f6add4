#include "server/DatabaseAddress.h"

#include <QUrl>

namespace {

bool IsPostgresUrl(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

std::optional<TDatabaseAddress> Refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

}

QString TDatabaseAddress::Shown() const
{
    if (Kind == SQLite)
        return File;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(User, Host).arg(Port).arg(Database);
}

std::optional<TDatabaseAddress> ReadDatabaseAddress(const QString& text, QString* error)
{
    if (text.isEmpty())
        return Refuse(error, QStringLiteral("The database is empty"));
    if (!IsPostgresUrl(text)) {
        if (text.contains(QLatin1String("://")))
            return Refuse(error, QStringLiteral("Only SQLite files and postgresql:// addresses are known"));
        TDatabaseAddress address;
        address.File = text;
        return address;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return Refuse(error, QStringLiteral("Not a valid PostgreSQL address"));
    TDatabaseAddress address;
    address.Kind = TDatabaseAddress::PostgreSQL;
    address.User = url.userName(QUrl::FullyDecoded);
    address.Password = url.password(QUrl::FullyDecoded);
    address.Host = url.host(QUrl::FullyDecoded);
    address.Port = url.port(5432);
    address.Database = url.path(QUrl::FullyDecoded).mid(1);
    if (address.User.isEmpty() || address.Host.isEmpty() || address.Database.isEmpty()
        || address.Database.contains(u'/') || url.hasQuery() || url.hasFragment())
        return Refuse(error, QStringLiteral("A PostgreSQL address is postgresql://user[:password]@host[:port]/database"));
    if (address.Password.isEmpty())
        address.Password = qEnvironmentVariable("PGPASSWORD");
    return address;
}
