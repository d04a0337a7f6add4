/*
 * Feeds a file's bytes to the BMP decoder and turns its null image into an exception.
 */
#include "platform/Bitmap.h"

#include "platform/BmpDecoder.h"
#include "rules/Exception.h"

#include <QByteArray>
#include <utility>

namespace {

// The bytes as they lie, not copied.
QByteArray Viewed(const std::vector<char>& bytes)
{
    // The result points into the vector, which must stay alive and unchanged meanwhile; both
    // callers use it for one decoder call.
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}

Bitmap::Bitmap(QImage image) : FImage(std::move(image)) {}

Bitmap Bitmap::FromBytes(const std::vector<char>& bytes, int maxSide)
{
    QImage image = DecodeBmp(Viewed(bytes), maxSide);
    if (image.isNull())
        throw Exception("Bitmap image is not valid");
    return Bitmap(std::move(image));
}

std::optional<QSize> Bitmap::ClaimedSize(const std::vector<char>& bytes, int maxSide)
{
    return BmpSize(Viewed(bytes), maxSide);
}
