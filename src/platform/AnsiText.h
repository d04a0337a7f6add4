#pragma once

#include <QString>
#include <string>

// Texts are Windows-1252 bytes inside the program; widgets are Unicode.
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);
// True when every character of the text has its Windows-1252 byte.
bool IsAnsiText(const QString& text);

// File and folder names stay the disk's own bytes inside the program, so that
// any name the file system holds can be found again. Shown or stored, a name
// is Unicode; in a message, which is Windows-1252, it is what that can hold.
QString FromDiskName(const std::string& name);
std::string ToDiskName(const QString& name);
std::string DiskNameText(const std::string& name);
