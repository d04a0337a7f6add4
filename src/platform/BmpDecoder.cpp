/*
 * Turns the bytes of a Windows bitmap file into a QImage. ReadHeader gathers either header form
 * into a TBmpHeader and refuses kinds and sizes that cannot be decoded. DecodeBmp then checks that
 * plain pixels are present, allocates the image, reads the palette and hands over to
 * DecodePlainPixels or TRunDecoder. That order matters: the plain pixel loops check no bounds
 * themselves, while the run decoder tests the stream's end as it goes.
 */
#include "platform/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t PlainPixels = 0;
constexpr std::uint32_t RunLength8 = 1;
constexpr std::uint32_t RunLength4 = 2;
constexpr std::uint32_t BitFields = 3;
constexpr qsizetype InfoHeaderAt = 14;
constexpr qsizetype CoreHeaderSize = 12;
// As the toolkit's reader: a picture larger than this is refused, not allocated.
constexpr qsizetype MaxImageBytes = qsizetype{256} << 20;

// Shared by the whole process; being atomic, it loses no addition when decodes overlap.
std::atomic<std::uint64_t> DecodedBytes{0};

// Filled from both header forms. A core header leaves Compression and ColoursUsed at their
// defaults, which mean plain pixels and a full palette.
struct TBmpHeader {
    std::uint32_t PixelOffset = 0;
    std::uint32_t InfoSize = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0; // negative: rows stored from the top
    int BitCount = 0;
    std::uint32_t Compression = PlainPixels;
    std::uint32_t ColoursUsed = 0;
    std::array<std::uint32_t, 3> Masks{};
};

std::uint32_t ReadLittleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    // Goes from the last byte down, so the first ends up lowest: 0x28 0x00 gives 40. The caller
    // makes sure that all the bytes read exist.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::uint8_t Byte(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint8_t>(bytes[at]);
}

void ReadCoreHeader(const QByteArray& bytes, TBmpHeader& header)
{
    // Sides are 16-bit here and read as signed, so 0xFFFF becomes -1. The last field ends at byte
    // 26, within the 30 bytes ReadHeader has checked.
    header.Width = static_cast<std::int16_t>(ReadLittleEndian(bytes, InfoHeaderAt + 4, 2));
    header.Height = static_cast<std::int16_t>(ReadLittleEndian(bytes, InfoHeaderAt + 6, 2));
    header.BitCount = static_cast<int>(ReadLittleEndian(bytes, InfoHeaderAt + 10, 2));
}

// Bit field masks follow the 40-byte header, or are part of a longer one.
bool ReadInfoHeader(const QByteArray& bytes, TBmpHeader& header)
{
    if (header.InfoSize < 40 || bytes.size() < InfoHeaderAt + 40)
        return false;
    header.Width = static_cast<std::int32_t>(ReadLittleEndian(bytes, InfoHeaderAt + 4, 4));
    header.Height = static_cast<std::int32_t>(ReadLittleEndian(bytes, InfoHeaderAt + 8, 4));
    header.BitCount = static_cast<int>(ReadLittleEndian(bytes, InfoHeaderAt + 14, 2));
    header.Compression = ReadLittleEndian(bytes, InfoHeaderAt + 16, 4);
    header.ColoursUsed = ReadLittleEndian(bytes, InfoHeaderAt + 32, 4);
    if (header.Compression != BitFields)
        return true;
    if (bytes.size() < InfoHeaderAt + 40 + 12)
        return false;
    for (std::size_t i = 0; i < header.Masks.size(); ++i)
        header.Masks[i] = ReadLittleEndian(bytes, InfoHeaderAt + 40 + 4 * static_cast<qsizetype>(i), 4);
    return true;
}

bool IsKnownKind(const TBmpHeader& header)
{
    switch (header.Compression) {
    case PlainPixels:
        return header.BitCount == 1 || header.BitCount == 4 || header.BitCount == 8 || header.BitCount == 16
            || header.BitCount == 24 || header.BitCount == 32;
    case RunLength8:
        // Run-length pictures stored from the top are refused, since TRunDecoder draws from the
        // bottom row up.
        return header.BitCount == 8 && header.Height > 0;
    case RunLength4:
        return header.BitCount == 4 && header.Height > 0;
    case BitFields:
        return header.BitCount == 16 || header.BitCount == 32;
    default:
        return false;
    }
}

void SetPlainMasks(TBmpHeader& header)
{
    if (header.Compression != PlainPixels)
        return;
    if (header.BitCount == 16)
        header.Masks = {0x7C00, 0x03E0, 0x001F};
    if (header.BitCount == 32)
        header.Masks = {0xFF0000, 0x00FF00, 0x0000FF};
}

bool ReadHeader(const QByteArray& bytes, TBmpHeader& header, int maxSide)
{
    // 30 bytes cover the offset, the header size and all of a core header; ReadInfoHeader asks for
    // more itself.
    if (bytes.size() < InfoHeaderAt + 16 || !bytes.startsWith("BM"))
        return false;
    header.PixelOffset = ReadLittleEndian(bytes, 10, 4);
    header.InfoSize = ReadLittleEndian(bytes, InfoHeaderAt, 4);
    if (header.InfoSize == CoreHeaderSize)
        ReadCoreHeader(bytes, header);
    else if (!ReadInfoHeader(bytes, header))
        return false;
    SetPlainMasks(header);
    // The height is widened before abs, because the lowest 32-bit value has no positive
    // counterpart. The area limit reckons four bytes a pixel, so 256 MiB allows 67,108,864 pixels.
    return IsKnownKind(header) && header.Width > 0 && header.Height != 0 && header.Width <= maxSide
        && std::abs(qsizetype{header.Height}) <= maxSide
        && qsizetype{header.Width} * std::abs(qsizetype{header.Height}) <= MaxImageBytes / 4;
}

qsizetype RowBytes(const TBmpHeader& header)
{
    // Rows are padded to whole groups of four bytes: 5 pixels of 24 bits are 120 bits, and 151 /
    // 32 * 4 gives 16 bytes.
    return (static_cast<qsizetype>(header.Width) * header.BitCount + 31) / 32 * 4;
}

bool IsRunLength(const TBmpHeader& header)
{
    return header.Compression == RunLength8 || header.Compression == RunLength4;
}

// Uncompressed pixels must all be in the file; the system refuses a short one.
bool PixelsPresent(const QByteArray& bytes, const TBmpHeader& header)
{
    if (IsRunLength(header))
        return true;
    // Negative when the offset lies past the end of the file. The quotient counts whole rows, so
    // the last one must have its padding too.
    const qsizetype available = bytes.size() - qsizetype{header.PixelOffset};
    return available >= 0 && std::abs(qsizetype{header.Height}) <= available / RowBytes(header);
}

// Entries the file lacks, or indexes beyond them, are black.
std::vector<QRgb> ReadPalette(const QByteArray& bytes, const TBmpHeader& header)
{
    if (header.BitCount > 8)
        return {};
    const qsizetype entrySize = header.InfoSize == CoreHeaderSize ? 3 : 4;
    const qsizetype at = InfoHeaderAt + header.InfoSize;
    const std::uint32_t full = 1u << header.BitCount;
    // Zero stands for a full palette, and a larger claim is cut to it. The palette itself always
    // has the full size, so an index of BitCount bits cannot fall outside.
    const std::uint32_t listed = header.ColoursUsed == 0 ? full : std::min(header.ColoursUsed, full);
    std::vector<QRgb> palette(full, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < listed; ++i) {
        const qsizetype entry = at + entrySize * qsizetype{i};
        if (entry + 3 > bytes.size())
            break;
        palette[i] = qRgb(Byte(bytes, entry + 2), Byte(bytes, entry + 1), Byte(bytes, entry));
    }
    return palette;
}

// A channel of n bits at full scale: the highest value is 255, as pure colours
// (and so transparent colours) are meant.
int Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // An empty mask has no lowest bit to shift to and would make the division below one by zero.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint64_t top = mask >> shift;
    // Adding half of top rounds to the nearest: with mask 0x7C00 top is 31, and a value of 16
    // gives (4080 + 15) / 31 = 132. A wide mask times 255 needs the 64 bits.
    return static_cast<int>((std::uint64_t{(pixel & mask) >> shift} * 255 + top / 2) / top);
}

// A pixel of a palette picture or of channel masks.
QRgb PixelAt(const QByteArray& bytes, qsizetype row, int x, const TBmpHeader& header, const std::vector<QRgb>& palette)
{
    if (header.BitCount <= 8) {
        const qsizetype bit = qsizetype{x} * header.BitCount;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = 8 - header.BitCount - static_cast<int>(bit % 8);
        return palette[(Byte(bytes, row + bit / 8) >> shift) & ((1 << header.BitCount) - 1)];
    }
    const qsizetype at = row + qsizetype{x} * (header.BitCount / 8);
    const std::uint32_t pixel = ReadLittleEndian(bytes, at, header.BitCount / 8);
    return qRgb(Channel(pixel, header.Masks[0]), Channel(pixel, header.Masks[1]), Channel(pixel, header.Masks[2]));
}

void DecodePlainPixels(const QByteArray& bytes, const TBmpHeader& header, const std::vector<QRgb>& palette,
                       QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        // With a positive height the file starts at the bottom row: of 10 rows, the top one is
        // stored as row 9.
        const int stored = header.Height > 0 ? image.height() - 1 - y : y;
        const qsizetype row = header.PixelOffset + RowBytes(header) * stored;
        if (header.BitCount == 24) {
            const auto width = static_cast<std::size_t>(image.width());
            // The image has the file's own byte order here; only the pixels are copied, not the
            // row's padding.
            std::memcpy(image.scanLine(y), bytes.constData() + row, 3 * width);
            continue;
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = PixelAt(bytes, row, x, header, palette);
    }
}

// Runs of pixels from the bottom row up; what no run reaches keeps the first
// palette colour, and a stream that ends early keeps what it drew.
class TRunDecoder {
public:
    TRunDecoder(const QByteArray& bytes, const TBmpHeader& header, const std::vector<QRgb>& palette, QImage& image)
        : FBytes(bytes), FPalette(palette), FImage(image), FFourBits(header.Compression == RunLength4),
          FAt(header.PixelOffset)
    {
    }

    void Decode()
    {
        FImage.fill(FPalette[0]);
        // FRow is checked before each pair because an escape can move it past the top by any
        // amount, and Put relies on it being inside the picture.
        while (FAt + 1 < FBytes.size() && FRow < FImage.height()) {
            const int count = Byte(FBytes, FAt);
            const int value = Byte(FBytes, FAt + 1);
            FAt += 2;
            if (count > 0)
                Repeat(count, value);
            else if (!Escape(value))
                return;
        }
    }

private:
    // Pixels past the row's end are dropped: the column stops at the width,
    // however long a stream of runs without an end of line goes on.
    void Put(int index)
    {
        if (FColumn >= FImage.width())
            return;
        reinterpret_cast<QRgb*>(FImage.scanLine(FImage.height() - 1 - FRow))[FColumn] = FPalette[index];
        ++FColumn;
    }

    void Repeat(int count, int value)
    {
        // Never negative, since FColumn stops at the width. In 4-bit runs the two halves alternate
        // from the run's start: count 5 of 0x1A draws 1, A, 1, A, 1.
        const int shown = std::min(count, FImage.width() - FColumn);
        for (int i = 0; i < shown; ++i)
            Put(FFourBits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
    }

    // False at the end of the bitmap or of the bytes.
    bool Escape(int value)
    {
        switch (value) {
        case 0:
            FColumn = 0;
            ++FRow;
            return true;
        case 1:
            return false;
        case 2:
            if (FAt + 1 >= FBytes.size())
                return false;
            // A jump right and up; the pixels skipped keep the fill colour. The column is held at
            // the width, as Put and Repeat expect.
            FColumn = std::min(FColumn + Byte(FBytes, FAt), FImage.width());
            FRow += Byte(FBytes, FAt + 1);
            FAt += 2;
            return true;
        default:
            return Absolute(value);
        }
    }

    // A stretch of pixels as they are, padded to a whole word.
    bool Absolute(int count)
    {
        // Only the pixel bytes must be present. Five 4-bit pixels take 3 bytes and FAt moves on by
        // 4; if the pad byte is missing at the file's end, Decode's loop simply stops.
        const qsizetype size = FFourBits ? (count + 1) / 2 : count;
        if (FAt + size > FBytes.size())
            return false;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t byte = Byte(FBytes, FAt + (FFourBits ? i / 2 : i));
            Put(FFourBits ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
        }
        FAt += size + size % 2;
        return true;
    }

    const QByteArray& FBytes;
    const std::vector<QRgb>& FPalette;
    QImage& FImage;
    bool FFourBits;
    qsizetype FAt;
    int FColumn = 0;
    int FRow = 0;
};

}

QImage DecodeBmp(const QByteArray& bytes, int maxSide)
{
    TBmpHeader header;
    if (!ReadHeader(bytes, header, maxSide) || !PixelsPresent(bytes, header))
        return {};
    // Most skin pictures are of 24 bits, blue, green and red: kept in that
    // form, their rows are copied straight and take three bytes a pixel.
    QImage image(header.Width, std::abs(header.Height),
                 header.BitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    // The allocation can fail even for a size that passed the header check.
    if (image.isNull())
        return {};
    DecodedBytes += static_cast<std::uint64_t>(image.sizeInBytes());
    const std::vector<QRgb> palette = ReadPalette(bytes, header);
    if (IsRunLength(header))
        TRunDecoder(bytes, header, palette, image).Decode();
    else
        DecodePlainPixels(bytes, header, palette, image);
    return image;
}

std::optional<QSize> BmpSize(const QByteArray& bytes, int maxSide)
{
    TBmpHeader header;
    // Pixels are not looked at, so a file cut short still gets a size here although DecodeBmp
    // refuses it.
    if (!ReadHeader(bytes, header, maxSide))
        return std::nullopt;
    return QSize(header.Width, std::abs(header.Height));
}

std::uint64_t DecodedPixelBytes()
{
    return DecodedBytes;
}
