#include "server/Windows1252.h"

#include "rules/Windows1252.h"

QString FromWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes)
        text.append(QChar(Windows1252CodePoint(static_cast<unsigned char>(byte))));
    return text;
}

std::string ToWindows1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar character : text)
        bytes.push_back(Windows1252Byte(character.unicode(), true));
    return bytes;
}
