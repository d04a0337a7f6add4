#pragma once

#include <QString>
#include <string>

// Texts are Windows-1252 bytes inside the program; widgets and file names are
// Unicode. These two are the only crossings.
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);
