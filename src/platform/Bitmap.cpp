#include "platform/Bitmap.h"

#include "platform/AnsiText.h"
#include "platform/BmpDecoder.h"
#include "platform/FileSystem.h"
#include "rules/Exception.h"

#include <QFile>
#include <utility>

namespace {

constexpr qint64 MaxFileBytes = qint64{64} << 20;

}

Bitmap::Bitmap(QImage image) : FImage(std::move(image)) {}

Bitmap Bitmap::LoadFromFile(const std::string& fileName, int maxSide)
{
    QFile file(ResolveFileName(fileName));
    if (!FileExists(fileName) || !file.open(QIODevice::ReadOnly))
        throw Exception("Cannot open file " + DiskNameText(fileName));
    if (file.size() > MaxFileBytes)
        throw Exception("Bitmap image is not valid");
    QImage image = DecodeBmp(file.readAll(), maxSide);
    if (image.isNull())
        throw Exception("Bitmap image is not valid");
    return Bitmap(std::move(image));
}
