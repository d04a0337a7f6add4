#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <functional>
#include <string>

// The generator's basic kit: a see-through canvas, its one font family, and
// writing the files, where a failed write ends the generator.

// A PNG picture stores straight alpha, so it is painted on that and saved
// without a conversion; a skin picture, flattened later, on premultiplied.
inline constexpr QImage::Format PngCanvas = QImage::Format_ARGB32;
QImage Blank(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
QFont ArtFont(int pixelSize, bool bold);

// The folders of the pictures and icons compiled into the program.
std::filesystem::path PicturesFolder(const std::filesystem::path& root);
std::filesystem::path IconsFolder(const std::filesystem::path& root);
// The files an installed game's package holds besides the program and skins.
std::filesystem::path PackageFolder(const std::filesystem::path& root);

// Saves the picture, making its folder first.
void SavePngInFolder(const QImage& picture, const std::filesystem::path& path);

void SavePng(const QImage& picture, const std::filesystem::path& path);
// NAME@2x.png beside NAME.png: the form the game shows on a screen scaled by 2.
std::filesystem::path DoubleSizeName(const std::filesystem::path& path);
// A picture of a window painted at its size and again at twice its size, as
// NAME.png and NAME@2x.png.
void SaveAtBothScales(QSize size, const std::function<void(QPainter&)>& paint, const std::filesystem::path& path);
// A 24-bit Windows bitmap.
void SaveBitmap(const QImage& picture, const std::filesystem::path& path);
void SaveText(const std::string& text, const std::filesystem::path& path);
