#include "FuzzFolder.h"
#include "rules/Exception.h"
#include "skins/SkinReader.h"

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <string>

// A generated skin folder whose description file is the input up to its first
// NUL byte and whose field picture is what follows; the other pictures are
// sound. The whole skin loads, or fails with the library's exception.
namespace {

void SavePicture(const char* name, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(QString("skin/") + name, "BMP");
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    static QGuiApplication application(*argc, *argv);
    EnterFuzzFolder();
    std::filesystem::create_directories("skin");
    SavePicture("bg.bmp", 64, 48);
    SavePicture("squares.bmp", 24, 4);
    SavePicture("about.bmp", 8, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string description = input.substr(0, split);
    WriteBytes("skin/blokkari.ini", reinterpret_cast<const std::uint8_t*>(description.data()), description.size());
    const std::string picture = split == std::string::npos ? std::string() : input.substr(split + 1);
    WriteBytes("skin/Grid.bmp", reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
    try {
        ReadSkin(PortableFolders(std::filesystem::current_path()), "skin", {true, true, 0});
    } catch (const Exception&) {
    }
    return 0;
}
