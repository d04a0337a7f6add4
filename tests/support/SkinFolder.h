#pragma once

#include <QColor>
#include <QImage>
#include <string>

// A picture of one colour.
QImage Solid(int width, int height, const QColor& colour);

// A skin folder made by a test: its description file, pictures and sounds.
class TSkinFolder {
public:
    explicit TSkinFolder(std::string name);

    TSkinFolder& Description(const std::string& text);
    TSkinFolder& Picture(const std::string& file, const QImage& image);
    TSkinFolder& Sound(const std::string& file, int milliseconds = 100);
    std::string File(const std::string& file) const { return FName + "/" + file; }

private:
    std::string FName;
};
