#include "platform/ImageList.h"

#include "platform/Colour.h"

namespace {

QImage MaskedCopy(const QImage& piece, QRgb transparent)
{
    QImage masked = piece.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = 0;
    }
    return masked.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}

ImageList::ImageList(int width, int height) : FWidth(width), FHeight(height) {}

void ImageList::AddMasked(const Bitmap& bitmap, TColor transparent)
{
    if (FWidth <= 0 || FHeight <= 0)
        return;
    const QRgb key = ToQColor(transparent).rgb();
    for (int left = 0; left + FWidth <= bitmap.Width(); left += FWidth) {
        QImage piece = bitmap.Image().copy(left, 0, FWidth, FHeight);
        FMasked.push_back(MaskedCopy(piece, key));
        FPieces.push_back(std::move(piece));
    }
}

Bitmap ImageList::Picture(int index) const
{
    return Bitmap(FPieces.at(static_cast<std::size_t>(index)));
}
