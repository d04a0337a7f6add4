#include "FuzzFolder.h"
#include "platform/Bitmap.h"
#include "rules/Exception.h"

#include <QGuiApplication>

// Any bytes as a skin picture: a bitmap or "Bitmap image is not valid".
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteBytes("picture.bmp", data, size);
    try {
        const Bitmap picture = Bitmap::LoadFromFile("picture.bmp");
        if (picture.Width() <= 0 || picture.Height() <= 0)
            __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
