#pragma once

#include "platform/GameFolders.h"

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>

// The folders of a portable game in the current directory, for a test that
// works in one.
TGameFolders CurrentFolders();

// A picture of one colour.
QImage Solid(int width, int height, const QColor& colour);

// A skin folder made by a test in a game's folder: its description file,
// pictures and sounds.
class TSkinFolder {
public:
    TSkinFolder(const std::filesystem::path& gameFolder, const std::string& name);
    // In the current directory, for a test that works in one.
    explicit TSkinFolder(const std::string& name);

    TSkinFolder& Description(const std::string& text);
    TSkinFolder& Picture(const std::string& file, const QImage& image);
    TSkinFolder& Sound(const std::string& file, int milliseconds = 100);
    std::filesystem::path File(const std::string& file) const { return FPath / file; }

private:
    std::filesystem::path FPath;
};
