#pragma once

#include "rules/Graphics.h"

#include <QImage>
#include <QSize>
#include <optional>
#include <vector>

// A Windows bitmap in memory.
class Bitmap : public IBitmap {
public:
    Bitmap() = default;
    explicit Bitmap(QImage image);

    // A file's bytes decoded; raises "Bitmap image is not valid" for bytes
    // that are no Windows bitmap. No side may exceed maxSide pixels.
    static constexpr int MaxSide = 4096;
    static Bitmap FromBytes(const std::vector<char>& bytes, int maxSide = MaxSide);
    // The size the file's header claims, before anything is decoded; none
    // when the header already shows it is no bitmap FromBytes takes.
    static std::optional<QSize> ClaimedSize(const std::vector<char>& bytes, int maxSide = MaxSide);

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    const QImage& Image() const { return FImage; }

private:
    QImage FImage;
};
