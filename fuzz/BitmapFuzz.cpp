#include "platform/Bitmap.h"
#include "rules/Exception.h"

#include <QGuiApplication>
#include <vector>

// Any bytes as a skin picture: a bitmap or "Bitmap image is not valid".
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    try {
        const Bitmap picture = Bitmap::FromBytes({bytes, bytes + size});
        if (picture.Width() <= 0 || picture.Height() <= 0)
            __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
