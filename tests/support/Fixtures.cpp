/*
 * Makes images with known pixels and saves them as bitmaps, so that tests can tell where a pixel
 * came from.
 */
#include "support/Fixtures.h"

#include <QPainter>
#include <stdexcept>

void WriteBitmap(const std::filesystem::path& path, const QImage& image)
{
    // Saved as 24-bit colour whatever the image's own format; a failed save raises.
    if (!image.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path.string()), "BMP"))
        throw std::runtime_error("cannot write " + path.string());
}

QImage SolidStrip(const std::vector<QColor>& colours, int width, int height)
{
    QImage strip(width * static_cast<int>(colours.size()), height, QImage::Format_RGB32);
    QPainter painter(&strip);
    // With three colours of width 20, the last one fills columns 40 to 59.
    for (std::size_t i = 0; i < colours.size(); ++i)
        painter.fillRect(static_cast<int>(i) * width, 0, width, height, colours[i]);
    return strip;
}

QImage PositionPattern(int width, int height)
{
    QImage pattern(width, height, QImage::Format_RGB32);
    // Red and green repeat every 256 pixels: column 300 has red 44.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pattern.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return pattern;
}
