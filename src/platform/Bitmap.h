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
    static Bitmap LoadFromFile(const std::string& fileName);

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    const QImage& Image() const { return FImage; }

private:
    QImage FImage;
};
