#include "support/SkinFolder.h"

#include "support/Fixtures.h"

#include <filesystem>
#include <utility>

QImage Solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TSkinFolder::TSkinFolder(std::string name) : FName(std::move(name))
{
    std::filesystem::create_directories(FName);
}

TSkinFolder& TSkinFolder::Description(const std::string& text)
{
    WriteText(File("blokkari.ini"), text);
    return *this;
}

TSkinFolder& TSkinFolder::Picture(const std::string& file, const QImage& image)
{
    WriteBitmap(File(file), image);
    return *this;
}

TSkinFolder& TSkinFolder::Sound(const std::string& file, int milliseconds)
{
    WriteWave(File(file), milliseconds);
    return *this;
}
