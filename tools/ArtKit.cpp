/*
 * Gives the picture renderers their canvas, font, folders and file writing. A failed write reports
 * the path and ends the generator with exit code 1, so the save functions return nothing to check.
 */
#include "ArtKit.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path)
{
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::exit(1);
}

}

QImage Blank(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    return image;
}

QFont ArtFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so the text does not depend on the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

std::filesystem::path PicturesFolder(const std::filesystem::path& root)
{
    return root / "resources" / "pictures";
}

std::filesystem::path IconsFolder(const std::filesystem::path& root)
{
    return root / "resources" / "icons";
}

std::filesystem::path PackageFolder(const std::filesystem::path& root)
{
    return root / "resources" / "package";
}

void SavePngInFolder(const QImage& picture, const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    SavePng(picture, path);
}

void SavePng(const QImage& picture, const std::filesystem::path& path)
{
    if (!picture.save(QString::fromStdString(path.string()), "PNG"))
        Fail(path);
}

std::filesystem::path DoubleSizeName(const std::filesystem::path& path)
{
    return path.parent_path() / (path.stem().string() + "@2x" + path.extension().string());
}

void SaveAtBothScales(QSize size, const std::function<void(QPainter&)>& paint, const std::filesystem::path& path)
{
    for (const int scale : {1, 2}) {
        QImage image = Blank(size.width() * scale, size.height() * scale, PngCanvas);
        QPainter painter(&image);
        // The same paint function runs twice in the same coordinates: a size of 64 by 16 gives a
        // second image of 128 by 32, drawn with full detail and not enlarged from the first.
        painter.scale(scale, scale);
        paint(painter);
        // Painting has to be finished before the image is saved.
        painter.end();
        SavePng(image, scale == 1 ? path : DoubleSizeName(path));
    }
}

void SaveBitmap(const QImage& picture, const std::filesystem::path& path)
{
    // The conversion drops the alpha channel, so see-through parts must have been given a colour
    // before.
    if (!picture.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path.string()), "BMP"))
        Fail(path);
}

void SaveText(const std::string& text, const std::filesystem::path& path)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file)
        Fail(path);
}
