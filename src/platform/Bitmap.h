#pragma once

#include "rules/Graphics.h"

#include <QImage>
#include <string>

// A Windows bitmap in memory.
class Bitmap : public IBitmap {
public:
    Bitmap() = default;
    explicit Bitmap(QImage image);

    // Raises "Cannot open file %s" for a missing file and "Bitmap image is not
    // valid" for one that is not a Windows bitmap.
    // No side may exceed maxSide pixels, nor the file 64 MiB.
    static constexpr int MaxSide = 4096;
    static Bitmap LoadFromFile(const std::string& fileName, int maxSide = MaxSide);

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    const QImage& Image() const { return FImage; }

private:
    QImage FImage;
};
