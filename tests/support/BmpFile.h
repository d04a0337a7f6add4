#pragma once

#include "WaveFile.h"

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// What a Windows bitmap file says about itself, written field by field.
struct TBmpLayout {
    int Width = 0;
    int Height = 0; // negative: rows stored from the top
    int BitCount = 24;
    std::uint32_t Compression = 0; // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    std::vector<std::uint32_t> Palette; // 00RRGGBB entries
    std::vector<std::uint32_t> Masks;   // red, green, blue for bit fields
    Bytes Pixels;                       // as stored, rows padded by the caller
};

// The bytes of the file, headers and tables in front of the pixels.
Bytes BmpFile(const TBmpLayout& bmp);
