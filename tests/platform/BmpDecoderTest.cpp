/*
 * Holds the BMP decoder against Qt's own reader, with generated noise at several depths and with
 * the pictures of the shipped skins. Further tests feed it files that Qt would not write: runs far
 * past the end of a row, and headers that claim a huge picture with hardly any data. The
 * comparisons convert to RGB32 first, so they are about pixels and not about the format a decoder
 * chose.
 */
#include "platform/Bitmap.h"
#include "platform/BmpDecoder.h"
#include "support/BmpFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

QImage ToolkitDecoded(QByteArray bytes)
{
    // QBuffer needs a QByteArray it may modify, which is why the parameter is taken by value.
    QBuffer buffer(&bytes);
    return QImageReader(&buffer, "bmp").read().convertToFormat(QImage::Format_RGB32);
}

QByteArray Written(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QImage Noise(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000);
    return image.convertToFormat(format);
}

int BitCount(const QByteArray& bmp)
{
    // The bit count is a little-endian 16-bit value at offset 28, which is 14 bytes into the
    // header that follows the 14-byte file header. The casts keep a byte of 0x80 or more from
    // turning negative.
    return static_cast<std::uint8_t>(bmp.at(28)) | static_cast<std::uint8_t>(bmp.at(29)) << 8;
}

class BmpDecoderTest : public testing::TestWithParam<QImage::Format> {};

INSTANTIATE_TEST_SUITE_P(Depths, BmpDecoderTest,
                         testing::Values(QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB32,
                                         QImage::Format_ARGB32));

// Odd widths, so that every row ends in padding.
TEST_P(BmpDecoderTest, DecodesAsTheToolkitsReaderDoes)
{
    // At 33 pixels, a row of 24 bits takes 99 bytes and is padded to 100, and a row of 1 bit takes
    // 5 bytes and is padded to 8.
    for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(33, 9)}) {
        const QByteArray bytes = Written(Noise(size.width(), size.height(), GetParam()));
        const QImage decoded = DecodeBmp(bytes, Bitmap::MaxSide);
        EXPECT_EQ(decoded.format(), BitCount(bytes) == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32)
            << "24 bits a pixel kept as the file holds them";
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), ToolkitDecoded(bytes))
            << size.width() << " x " << size.height();
    }
}

TEST(BmpDecoder, EveryShippedPictureDecodesAsTheToolkitsReaderDoes)
{
    const QDir skins(QStringLiteral(BLOKKARI_SOURCE_DIR "/skins"));
    int pictures = 0;
    for (const QString& skin : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& picture : QDir(skins.filePath(skin)).entryInfoList({QStringLiteral("*.bmp")})) {
            QFile file(picture.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_EQ(DecodeBmp(bytes, Bitmap::MaxSide).convertToFormat(QImage::Format_RGB32), ToolkitDecoded(bytes))
                << picture.filePath().toStdString();
            ++pictures;
        }
    // Without a lower bound the test would pass when the skins folder is missing or empty, since
    // the loops would then compare nothing.
    EXPECT_GE(pictures, 20);
}

// A run-length 8-bit picture of one pixel, black and red in its palette.
QByteArray OnePixelRunLength8(const Bytes& runs)
{
    const Bytes file = BmpFile({.Width = 1, .Height = 1, .BitCount = 8, .Compression = 1,
                                .Palette = {0x000000, 0xFF0000}, .Masks = {}, .Pixels = runs});
    return {reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())};
}

// Runs past the row's end, with no end of line, for more pixels than an int
// counts: they are dropped, and the picture keeps its first pixel.
TEST(BmpDecoder, RunsFarPastTheRowsEndAreDropped)
{
    Bytes runs;
    // 9,000,000 runs of 255 pixels make 2,295,000,000, which is more than the 2,147,483,647 a
    // 32-bit int can hold.
    for (int i = 0; i < 9'000'000; ++i)
        runs.insert(runs.end(), {0xFF, 1});
    const QImage decoded = DecodeBmp(OnePixelRunLength8(runs), Bitmap::MaxSide);
    ASSERT_EQ(decoded.size(), QSize(1, 1));
    EXPECT_EQ(decoded.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(BmpDecoder, APictureLargerThanTheToolkitWouldAllocateIsRefused)
{
    QByteArray bytes = Written(Noise(4, 1, QImage::Format_Indexed8));
    // A run-length picture of 20000 x 20000 pixels claimed by a few bytes.
    const char header[] = {char(0x20), char(0x4E), 0, 0, char(0x20), char(0x4E), 0, 0, 1, 0, 8, 0, 1, 0, 0, 0};
    // The replaced bytes start at the width: 0x4E20 is 20000, given for width and height, followed
    // by one plane, 8 bits a pixel and compression 1. At 4 bytes a pixel the result would take 1.6
    // GB.
    bytes.replace(18, sizeof header, header, sizeof header);
    EXPECT_TRUE(DecodeBmp(bytes, Bitmap::MaxSide).isNull());
}

// The size comes from the header alone: a run-length picture of a few bytes
// claims the whole picture, and nothing is decoded to tell it.
TEST(BmpDecoder, TheHeadersClaimIsReadWithoutDecoding)
{
    // The pixel data is just the end-of-bitmap code, so the size can come from nowhere but the
    // header.
    const Bytes claim = BmpFile({.Width = 4096, .Height = 3000, .BitCount = 8, .Compression = 1,
                                 .Palette = {0x000000}, .Masks = {}, .Pixels = {0, 1}});
    const QByteArray bytes(reinterpret_cast<const char*>(claim.data()), static_cast<qsizetype>(claim.size()));
    // The counter goes on through the whole process, so only differences between two readings mean
    // anything.
    const std::uint64_t before = DecodedPixelBytes();
    EXPECT_EQ(BmpSize(bytes, Bitmap::MaxSide), QSize(4096, 3000));
    EXPECT_EQ(DecodedPixelBytes(), before);
    EXPECT_EQ(BmpSize(bytes, 4095), std::nullopt) << "wider than the bound";
    EXPECT_EQ(BmpSize(bytes.left(20), Bitmap::MaxSide), std::nullopt) << "a header cut short";
    EXPECT_EQ(DecodeBmp(bytes, Bitmap::MaxSide).size(), QSize(4096, 3000));
    // Decoding does pay for the whole claim: 4096 x 3000 pixels of 4 bytes are 49,152,000 bytes.
    EXPECT_EQ(DecodedPixelBytes() - before, std::uint64_t{4096} * 3000 * 4);
}

}
