/*
 * Turns a colour value into a Qt colour, reading it as a palette index or as packed channels
 * depending on its top bit.
 */
#include "platform/Colour.h"

#include <array>

namespace {

// The classic Windows default scheme, by system colour index.
constexpr std::array<QRgb, 31> SystemPalette = {
    0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0,
    0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x0000FF, 0x1084D0, 0xB5B5B5, 0x000080, 0xC0C0C0};

}

QColor ToQColor(TColor colour)
{
    const auto value = static_cast<std::uint32_t>(colour);
    if (value & 0x80000000u) {
        // The low byte is the index; one past the table, 31 or more, shows black.
        const std::uint32_t index = value & 0xFFu;
        return QColor(index < SystemPalette.size() ? SystemPalette[index] : 0x000000);
    }
    // Red is the lowest byte, the reverse of QRgb: 0x0000FF gives red 255, blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
