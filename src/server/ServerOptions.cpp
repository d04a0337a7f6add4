#include "server/ServerOptions.h"

namespace {

std::optional<TServerOptions> Refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

}

bool ReadListenAddress(const QString& text, QHostAddress& address, quint16& port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    const QString portText = text.mid(colon + 1);
    bool number = false;
    const uint value = portText.toUInt(&number);
    if (!number || value > 65535 || portText.startsWith(u'+'))
        return false;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return false;
    const QHostAddress parsed = host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost)
                                                                   : QHostAddress(host);
    if (parsed.isNull())
        return false;
    address = parsed;
    port = static_cast<quint16>(value);
    return true;
}

std::optional<TServerOptions> ReadServerOptions(const QStringList& arguments, QString* error)
{
    TServerOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        std::optional<QString> value;
        const qsizetype equals = name.indexOf(u'=');
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        auto take = [&]() -> std::optional<QString> {
            if (value)
                return value;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.Help = true;
        } else if (name == QLatin1String("--behind-proxy") && !value) {
            options.BehindProxy = true;
        } else if (name == QLatin1String("--listen")) {
            const std::optional<QString> text = take();
            if (!text || !ReadListenAddress(*text, options.Address, options.Port))
                return Refuse(error, QStringLiteral("--listen takes ADDR:PORT, such as 127.0.0.1:8080 or [::]:8080"));
        } else if (name == QLatin1String("--database")) {
            const std::optional<QString> text = take();
            if (!text || text->isEmpty())
                return Refuse(error, QStringLiteral("--database takes a file or a postgresql:// address"));
            options.Database = *text;
        } else if (name == QLatin1String("--uploads-per-minute")) {
            const std::optional<QString> text = take();
            bool number = false;
            const int count = text ? text->toInt(&number) : -1;
            if (!number || count < 0)
                return Refuse(error, QStringLiteral("--uploads-per-minute takes a count, 0 for no limit"));
            options.UploadsPerMinute = count;
        } else {
            return Refuse(error, QStringLiteral("Unknown argument: %1").arg(arguments[i]));
        }
    }
    return options;
}

QString ServerUsage()
{
    return QStringLiteral(
        "Usage: blokkari-server [OPTION]...\n"
        "The Blokkari high-score server: takes the game's uploads at /cgi-brenmoor/HighScore and shows\n"
        "each table as a web page (and as JSON to \"Accept: application/json\").\n"
        "\n"
        "  --listen ADDR:PORT        where to listen (default 127.0.0.1:8080; [::]:8080 for every address)\n"
        "  --database FILE           a SQLite file, created when missing (default blokkari-scores.sqlite)\n"
        "  --database postgresql://user[:password]@host[:port]/database\n"
        "                            a PostgreSQL database, which any number of servers may share;\n"
        "                            without a password in it, PGPASSWORD gives it\n"
        "  --uploads-per-minute N    uploads one client address may send a minute before 429\n"
        "                            (default 600; 0 for no limit)\n"
        "  --behind-proxy            the client is the last address of X-Forwarded-For (set it in the proxy)\n"
        "  --help                    this text\n"
        "\n"
        "One access-log line per request goes to standard error. SIGTERM or SIGINT ends the server after\n"
        "the requests under way are answered.\n");
}
