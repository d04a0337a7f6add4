/*
 * Writes a bitmap as a 14-byte file header, a 40-byte info header, the masks, the palette and the
 * pixels, with numbers in little-endian order. Sizes come from the vectors and are not compared
 * with width, height or bit count.
 */
#include "support/BmpFile.h"

Bytes BmpFile(const TBmpLayout& bmp)
{
    // Each table entry takes 4 bytes: two palette colours give 8, so the pixels start at 62.
    const auto tables = static_cast<std::uint32_t>(4 * (bmp.Palette.size() + bmp.Masks.size()));
    const std::uint32_t offset = 14 + 40 + tables;
    Bytes out{'B', 'M'};
    PutLittleEndian(out, offset + static_cast<std::uint32_t>(bmp.Pixels.size()), 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, offset, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(bmp.Width), 4);
    // A negative height keeps its two's complement bits: -2 is stored as FE FF FF FF.
    PutLittleEndian(out, static_cast<std::uint32_t>(bmp.Height), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(bmp.BitCount), 2);
    PutLittleEndian(out, bmp.Compression, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(bmp.Pixels.size()), 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(bmp.Palette.size()), 4);
    PutLittleEndian(out, 0, 4);
    for (const std::uint32_t mask : bmp.Masks)
        PutLittleEndian(out, mask, 4);
    for (const std::uint32_t entry : bmp.Palette)
        PutLittleEndian(out, entry, 4);
    out.insert(out.end(), bmp.Pixels.begin(), bmp.Pixels.end());
    return out;
}
