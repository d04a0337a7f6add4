/*
 * Converts between the program's Windows-1252 bytes, Qt's Unicode strings and the disk's own file
 * name bytes. Texts go one character to a byte, names through QFile.
 */
#include "platform/AnsiText.h"

#include "rules/Windows1252.h"

#include <QFile>

QString FromAnsi(const std::string& text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char byte : text)
        result.append(QChar(Windows1252CodePoint(byte)));
    return result;
}

std::string ToAnsi(const QString& text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (QChar character : text)
        result.push_back(Windows1252Byte(character.unicode(), false));
    return result;
}

bool IsAnsiText(const QString& text)
{
    // A character without a byte of its own comes back changed, so the comparison fails.
    return FromAnsi(ToAnsi(text)) == text;
}

QString FromDiskName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToDiskName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

std::string DiskNameText(const std::string& name)
{
    return ToAnsi(FromDiskName(name));
}
