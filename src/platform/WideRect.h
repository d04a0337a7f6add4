#pragma once

#include "rules/Graphics.h"

#include <QRect>
#include <algorithm>
#include <cstdint>

// A rectangle in 64-bit coordinates, where the sums of skin numbers cannot
// overflow. Qt only ever gets what is cut down to a picture (ToQRect) or
// clamped to the range of a widget (WidgetRect).
struct TWideRect {
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    static TWideRect Placed(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
    {
        return {x, y, x + width, y + height};
    }
    // Measured from the corner by its size, so a right or bottom edge that
    // wrapped past the integers lies where it belongs.
    static TWideRect Of(const TRect& rect) { return Placed(rect.Left, rect.Top, rect.Width(), rect.Height()); }
    static TWideRect Of(const QRect& rect) { return Placed(rect.x(), rect.y(), rect.width(), rect.height()); }

    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // The pixel (x, y) lies inside.
    bool Holds(std::int64_t x, std::int64_t y) const { return Left <= x && x < Right && Top <= y && y < Bottom; }
    TWideRect Intersected(const TWideRect& other) const
    {
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }
    TWideRect Translated(std::int64_t dx, std::int64_t dy) const
    {
        return {Left + dx, Top + dy, Right + dx, Bottom + dy};
    }
    // Only for a rectangle inside a picture.
    QRect ToQRect() const
    {
        return {static_cast<int>(Left), static_cast<int>(Top), static_cast<int>(Right - Left),
                static_cast<int>(Bottom - Top)};
    }
};

// Qt's QWIDGETSIZE_MAX: the most a widget's size or place can be.
inline constexpr std::int64_t WidgetRange = (1 << 24) - 1;

// The place of a widget from a skin's numbers, clamped to what Qt holds of a
// widget's place and size; nothing beyond it could show in a skin's window.
inline QRect WidgetRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    const auto clamped = [](std::int64_t value, std::int64_t least) {
        return static_cast<int>(std::clamp(value, least, WidgetRange));
    };
    return {clamped(x, -WidgetRange), clamped(y, -WidgetRange), clamped(width, 0), clamped(height, 0)};
}
