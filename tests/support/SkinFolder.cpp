/*
 * Builds skin folders on disk for tests: the constructor makes the folder, and each writing method
 * puts one file in it and returns the object, so calls can be chained.
 */
#include "support/SkinFolder.h"

#include "support/Fixtures.h"

#include <filesystem>

TGameFolders CurrentFolders()
{
    return PortableFolders(std::filesystem::current_path());
}

QImage Solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TSkinFolder::TSkinFolder(const std::filesystem::path& gameFolder, const std::string& name) : FPath(gameFolder / name)
{
    std::filesystem::create_directories(FPath);
}

// The empty game folder leaves the path relative, so it follows the current directory at each
// write.
TSkinFolder::TSkinFolder(const std::string& name) : TSkinFolder(std::filesystem::path(), name) {}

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
