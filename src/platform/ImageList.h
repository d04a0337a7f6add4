#pragma once

#include "platform/Bitmap.h"
#include "rules/Graphics.h"

#include <QImage>
#include <vector>

// Pictures of one size, cut side by side from bitmaps; each keeps the pixels
// of its transparent colour see-through. A piece without such a pixel is kept
// once, as it was cut; only the others are kept in their masked form.
class ImageList : public IImageList {
public:
    ImageList(int width, int height);

    // Cuts the bitmap into pieces from the left; a remainder narrower than one
    // piece is dropped.
    void AddMasked(const Bitmap& bitmap, TColor transparent);

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    int Count() const override { return static_cast<int>(FPictures.size()); }

    // Picture k with its see-through pixels, ready to be drawn.
    const QImage& Masked(int index) const { return FPictures.at(static_cast<std::size_t>(index)).Image; }
    // Picture k as it was cut, every pixel opaque.
    Bitmap Picture(int index) const;

private:
    int FWidth;
    int FHeight;
    struct TPicture {
        QImage Image;
        QRgb Transparent;
        bool Masked;
    };
    std::vector<TPicture> FPictures;
};
