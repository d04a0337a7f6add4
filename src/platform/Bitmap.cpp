#include "platform/Bitmap.h"

#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "rules/Exception.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

constexpr std::uint32_t PlainPixels = 0;
constexpr std::uint32_t BitFields = 3;
constexpr qsizetype InfoHeaderAt = 14;

struct TBmpHeader {
    std::uint32_t PixelOffset = 0;
    std::uint32_t InfoSize = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0; // negative: rows stored from the top
    int BitCount = 0;
    std::uint32_t Compression = PlainPixels;
    std::array<std::uint32_t, 3> Masks{0x7C00, 0x03E0, 0x001F};
};

std::uint32_t ReadLittleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

bool ReadHeader(const QByteArray& bytes, TBmpHeader& header)
{
    if (bytes.size() < InfoHeaderAt + 16 || !bytes.startsWith("BM"))
        return false;
    header.PixelOffset = ReadLittleEndian(bytes, 10, 4);
    header.InfoSize = ReadLittleEndian(bytes, InfoHeaderAt, 4);
    if (header.InfoSize == 12) { // the old core header: 16-bit sizes, no compression
        header.Width = static_cast<std::int16_t>(ReadLittleEndian(bytes, InfoHeaderAt + 4, 2));
        header.Height = static_cast<std::int16_t>(ReadLittleEndian(bytes, InfoHeaderAt + 6, 2));
        header.BitCount = static_cast<int>(ReadLittleEndian(bytes, InfoHeaderAt + 10, 2));
        return true;
    }
    if (header.InfoSize < 40 || bytes.size() < InfoHeaderAt + 40)
        return false;
    header.Width = static_cast<std::int32_t>(ReadLittleEndian(bytes, InfoHeaderAt + 4, 4));
    header.Height = static_cast<std::int32_t>(ReadLittleEndian(bytes, InfoHeaderAt + 8, 4));
    header.BitCount = static_cast<int>(ReadLittleEndian(bytes, InfoHeaderAt + 14, 2));
    header.Compression = ReadLittleEndian(bytes, InfoHeaderAt + 16, 4);
    // Bit field masks follow the 40-byte header, or are part of a longer one.
    if (header.Compression == BitFields) {
        if (bytes.size() < InfoHeaderAt + 40 + 12)
            return false;
        for (std::size_t i = 0; i < header.Masks.size(); ++i)
            header.Masks[i] = ReadLittleEndian(bytes, InfoHeaderAt + 40 + 4 * static_cast<qsizetype>(i), 4);
    }
    return true;
}

qsizetype RowBytes(const TBmpHeader& header)
{
    return (static_cast<qsizetype>(header.Width) * header.BitCount + 31) / 32 * 4;
}

bool IsUncompressed(const TBmpHeader& header)
{
    return header.Compression == PlainPixels || header.Compression == BitFields;
}

// Uncompressed pixels must all be in the file; the system refuses a short one.
bool PixelsPresent(const QByteArray& bytes, const TBmpHeader& header)
{
    if (header.Width <= 0 || header.Height == 0)
        return false;
    if (!IsUncompressed(header))
        return true;
    const qsizetype available = bytes.size() - qsizetype{header.PixelOffset};
    const qsizetype row = RowBytes(header);
    return available >= 0 && row > 0 && std::abs(qsizetype{header.Height}) <= available / row;
}

// A channel of n bits at full scale: the highest value is 255, as pure colours
// (and so transparent colours) are meant.
int Channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint64_t top = mask >> shift;
    return static_cast<int>((std::uint64_t{(pixel & mask) >> shift} * 255 + top / 2) / top);
}

QImage DecodeMaskedPixels(const QByteArray& bytes, const TBmpHeader& header)
{
    const int height = std::abs(header.Height);
    const int bytesPerPixel = header.BitCount / 8;
    QImage image(header.Width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw Exception("Bitmap image is not valid");
    for (int y = 0; y < height; ++y) {
        const int stored = header.Height > 0 ? height - 1 - y : y;
        const qsizetype row = header.PixelOffset + RowBytes(header) * stored;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < header.Width; ++x) {
            const std::uint32_t pixel = ReadLittleEndian(bytes, row + qsizetype{x} * bytesPerPixel, bytesPerPixel);
            line[x] = qRgb(Channel(pixel, header.Masks[0]), Channel(pixel, header.Masks[1]),
                           Channel(pixel, header.Masks[2]));
        }
    }
    return image;
}

bool HasMaskedPixels(const TBmpHeader& header)
{
    return IsUncompressed(header)
        && (header.BitCount == 16 || (header.BitCount == 32 && header.Compression == BitFields));
}

QImage DecodeWithReader(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

}

Bitmap::Bitmap(QImage image) : FImage(std::move(image)) {}

Bitmap Bitmap::LoadFromFile(const std::string& fileName)
{
    QFile file(ResolveFileName(fileName));
    if (!FileExists(fileName) || !file.open(QIODevice::ReadOnly))
        throw Exception("Cannot open file " + DiskNameText(fileName));
    const QByteArray bytes = file.readAll();
    TBmpHeader header;
    if (!ReadHeader(bytes, header) || !PixelsPresent(bytes, header))
        throw Exception("Bitmap image is not valid");
    const QImage image = HasMaskedPixels(header) ? DecodeMaskedPixels(bytes, header) : DecodeWithReader(bytes);
    if (image.isNull())
        throw Exception("Bitmap image is not valid");
    return Bitmap(image.convertToFormat(QImage::Format_RGB32));
}
