/*
 * Cuts a bitmap into equal pieces and hides the pixels of one colour in each. AddMasked stores a
 * piece with that colour made see-through when it occurs, and unchanged otherwise. Picture undoes
 * this for a masked piece by painting the colour, stored beside it, back in.
 */
#include "platform/ImageList.h"

#include "platform/Colour.h"

#include <algorithm>

namespace {

bool IsKey(QRgb pixel, QRgb transparent)
{
    // The alpha byte is left out, so red, green and blue alone decide.
    return (pixel & 0xFFFFFF) == (transparent & 0xFFFFFF);
}

bool HasKey(const QImage& piece, QRgb transparent)
{
    for (int y = 0; y < piece.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(piece.constScanLine(y));
        if (std::any_of(line, line + piece.width(), [transparent](QRgb pixel) { return IsKey(pixel, transparent); }))
            return true;
    }
    return false;
}

// Opaque pixels stay as they are, so a premultiplied image needs no conversion.
QImage MaskedForm(const QImage& piece, QRgb transparent)
{
    QImage masked = piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        std::replace_if(line, line + masked.width(), [transparent](QRgb pixel) { return IsKey(pixel, transparent); },
                        QRgb{0});
    }
    return masked;
}

// The see-through pixels were all of the transparent colour.
QImage CutForm(const QImage& masked, QRgb transparent)
{
    // The conversion drops alpha, so the masked image still has to tell which pixels were
    // see-through.
    QImage piece = masked.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < masked.height(); ++y) {
        const auto* alpha = reinterpret_cast<const QRgb*>(masked.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if (qAlpha(alpha[x]) == 0)
                line[x] = transparent | 0xFF000000;
    }
    return piece;
}

}

ImageList::ImageList(int width, int height) : FWidth(width), FHeight(height) {}

void ImageList::AddMasked(const Bitmap& bitmap, TColor transparent)
{
    // A width of zero would keep left at 0, and the loop below would never end.
    if (FWidth <= 0 || FHeight <= 0)
        return;
    const QRgb key = ToQColor(transparent).rgb();
    const bool whole = bitmap.Width() == FWidth && bitmap.Height() == FHeight;
    // A bitmap 100 wide cut into pieces of 32 gives left 0, 32 and 64; 96 + 32 is over 100, so the
    // last 4 columns are dropped.
    for (int left = 0; left + FWidth <= bitmap.Width(); left += FWidth) {
        QImage piece = whole ? bitmap.Image() : bitmap.Image().copy(left, 0, FWidth, FHeight);
        // HasKey reads each line as QRgb, which needs 32 bits a pixel; a piece without the colour
        // is still stored in its own format.
        const QImage pixels = piece.depth() == 32 ? piece : piece.convertToFormat(QImage::Format_RGB32);
        const bool masked = HasKey(pixels, key);
        FPictures.push_back({masked ? MaskedForm(pixels, key) : std::move(piece), key, masked});
    }
}

Bitmap ImageList::Picture(int index) const
{
    const TPicture& picture = FPictures.at(static_cast<std::size_t>(index));
    return Bitmap(picture.Masked ? CutForm(picture.Image, picture.Transparent) : picture.Image);
}
