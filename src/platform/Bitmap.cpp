#include "platform/Bitmap.h"

#include "platform/AnsiText.h"
#include "platform/BmpDecoder.h"
#include "platform/FileSystem.h"
#include "rules/Exception.h"

#include <QFile>
#include <utility>

Bitmap::Bitmap(QImage image) : FImage(std::move(image)) {}

Bitmap Bitmap::LoadFromFile(const std::string& fileName)
{
    QFile file(ResolveFileName(fileName));
    if (!FileExists(fileName) || !file.open(QIODevice::ReadOnly))
        throw Exception("Cannot open file " + DiskNameText(fileName));
    QImage image = DecodeBmp(file.readAll());
    if (image.isNull())
        throw Exception("Bitmap image is not valid");
    return Bitmap(std::move(image));
}
