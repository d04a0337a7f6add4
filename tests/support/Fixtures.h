#pragma once

#include "support/Files.h"

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

// Small real pictures for tests.

// A 24-bit Windows bitmap of the image.
void WriteBitmap(const std::filesystem::path& path, const QImage& image);

// Pieces of the given size side by side, each filled with its colour.
QImage SolidStrip(const std::vector<QColor>& colours, int width, int height);

// A picture whose every pixel tells its own position: red = x, green = y.
QImage PositionPattern(int width, int height);

