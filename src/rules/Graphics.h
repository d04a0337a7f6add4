#pragma once

#include <cstdint>

// Colours are 00BBGGRR; with the top bit set, the low byte is a system colour index.
using TColor = std::int32_t;

inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// Window coordinates come from skins, so they add as 32-bit integers that
// wrap instead of overflowing, wherever skin numbers meet.
constexpr std::int32_t AddCoordinates(std::int64_t a, std::int64_t b)
{
    const std::uint64_t sum = static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::int32_t Width() const { return AddCoordinates(Right, -std::int64_t{Left}); }
    std::int32_t Height() const { return AddCoordinates(Bottom, -std::int64_t{Top}); }
    bool Contains(std::int32_t x, std::int32_t y) const
    {
        return Left < x && x < Right && Top < y && y < Bottom;
    }
    bool operator==(const TRect&) const = default;
};

// The rectangle of a picture of the size placed at x, y.
constexpr TRect PlacedRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    return {x, y, AddCoordinates(x, width), AddCoordinates(y, height)};
}

// What the rules see of pictures and canvases: sizes and drawing requests.
// The platform's Bitmap, ImageList and Canvas are the only implementations.
class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class IImageList {
public:
    virtual ~IImageList() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Count() const = 0;
};

class ICanvas {
public:
    virtual ~ICanvas() = default;
    // Copies the rectangle source of the bitmap onto dest (same size).
    virtual void CopyRect(const TRect& dest, const IBitmap& bitmap, const TRect& source) = 0;
    // Draws picture index of the list with its see-through pixels at (x, y).
    virtual void DrawImage(const IImageList& images, int index, int x, int y) = 0;
    virtual void FillRect(const TRect& rect, TColor colour) = 0;
    // Makes what was drawn so far visible at once.
    virtual void Flush() = 0;
};
