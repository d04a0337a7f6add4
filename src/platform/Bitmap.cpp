#include "platform/Bitmap.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"

#include <QImageReader>
#include <utility>

Bitmap::Bitmap(QImage image) : FImage(std::move(image)) {}

Bitmap Bitmap::LoadFromFile(const std::string& fileName)
{
    if (!FileExists(fileName))
        throw Exception("Cannot open file " + fileName);
    QImageReader reader(QString::fromStdString(ResolveFileName(fileName).string()), "bmp");
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw Exception("Bitmap image is not valid");
    return Bitmap(image.convertToFormat(QImage::Format_RGB32));
}
