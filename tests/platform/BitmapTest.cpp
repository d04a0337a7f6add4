/*
 * Checks the path of a picture from the bytes of a BMP file to the window: decoding at the various
 * depths, colour values, cutting a strip into masked pieces, and drawing on a canvas. Decoding
 * tests build their files byte by byte, so the expected pixels follow from the format and not from
 * another encoder. Drawing tests share a grey canvas of 20 x 10 pixels, where a pixel that is
 * still grey was not drawn on. Reading goes to the canvas image, and only the flush test needs a
 * shown window.
 */
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Colour.h"
#include "platform/ImageList.h"
#include "support/BmpFile.h"
#include "support/Fixtures.h"
#include "support/Raised.h"

#include <QBuffer>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {


Bitmap Decoded(const Bytes& bytes)
{
    return Bitmap::FromBytes({bytes.begin(), bytes.end()});
}

// The picture as a 24-bit Windows bitmap, decoded again.
Bitmap Decoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Saving writes through the buffer into bytes, so the buffer must be open for writing first.
    // The conversion to three bytes a pixel drops any opacity.
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return Bitmap::FromBytes({bytes.begin(), bytes.end()});
}

// QRgb is 0xAARRGGBB, and QImage::pixel reports FF as the opacity of a picture without an alpha
// channel, so the constants need it to compare equal.
constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF,
               Black = 0xFF000000, Grey = 0xFF808080;

// Every fixture is 3 x 2 pixels; rows from the top.
using TPicture = std::vector<std::vector<QRgb>>;

struct TDepthCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    TBmpLayout Layout;
    TPicture Expected;
};

std::vector<TDepthCase> DepthCases()
{
    // Entries are 0xRRGGBB, and the pixel data refers to them by position: 1 is red, 2 green, 3
    // blue, 4 white and 5 grey.
    const std::vector<std::uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
    // Pixel data starts with the bottom row unless the height is negative, and each uncompressed
    // row is padded to four bytes. In FourBit the bytes 0x45 0x30 are the indices 4, 5, 3, so the
    // bottom row is white, grey, blue. In RunLengthEightBit, 0, 3, 1, 1, 3, 0 copies red, red,
    // blue with one padding byte; 0, 0 ends the row; 0, 2, 1, 0 skips one pixel; 1, 5 and 1, 2
    // then draw one grey and one green.
    return {
        {"OneBit",
         {3, 2, 1, 0, {0x000000, 0xFFFFFF}, {}, {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0}},
         {{White, Black, White}, {Black, White, Black}}},
        {"FourBit",
         {3, 2, 4, 0, palette, {}, {0x45, 0x30, 0, 0, 0x12, 0x30, 0, 0}},
         {{Red, Green, Blue}, {White, Grey, Blue}}},
        {"EightBitShortPalette",
         {3, 2, 8, 0, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {}, {0, 1, 3, 0, 2, 2, 1, 0}},
         {{Green, Green, Red}, {Black, Red, Blue}}},
        {"SixteenBitFiveFiveFive",
         {3, 2, 16, 0, {}, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0, 0, 0x00, 0x7C, 0, 0}},
         {{White, Black, Red}, {Red, Green, Blue}}},
        {"SixteenBitFieldsFiveSixFive",
         {3, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
         {{White, Black, Black}, {Blue, Green, Red}}},
        {"TwentyFourBit",
         {3, 2, 24, 0, {}, {}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0}},
         {{White, Black, Grey}, {Red, Green, Blue}}},
        {"TwentyFourBitTopDown",
         {3, -2, 24, 0, {}, {}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0}},
         {{Red, Green, Blue}, {White, Black, Grey}}},
        // The fourth byte of a plain 32-bit pixel is unused, not opacity.
        {"ThirtyTwoBitUnusedByteZero",
         {3, 2, 32, 0, {}, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0}},
         {{White, Black, Grey}, {Red, Green, Blue}}},
        {"ThirtyTwoBitFields",
         {3, 2, 32, 3, {}, {0x0000FF00, 0x00FF0000, 0xFF000000},
          {0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 0}},
         {{White, Black, Green}, {Red, Green, Blue}}},
        // An absolute stretch, end of line, a delta that skips a pixel (left
        // as the first palette colour), runs and end of bitmap.
        {"RunLengthEightBit",
         {3, 2, 8, 1, palette, {}, {0, 3, 1, 1, 3, 0, 0, 0, 0, 2, 1, 0, 1, 5, 1, 2, 0, 1}},
         {{Black, Grey, Green}, {Red, Red, Blue}}},
        {"RunLengthFourBit",
         {3, 2, 4, 2, palette, {}, {3, 0x12, 0, 0, 0, 3, 0x45, 0x30, 0, 1}},
         {{White, Grey, Blue}, {Red, Green, Red}}},
    };
}

class BitmapDepthTest : public testing::TestWithParam<TDepthCase> {};

TEST_P(BitmapDepthTest, LoadsEveryPixel)
{
    const Bitmap bitmap = Decoded(BmpFile(GetParam().Layout));
    ASSERT_EQ(bitmap.Width(), 3);
    // The top-down case gives its height as -2, and the bitmap must still report 2.
    ASSERT_EQ(bitmap.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.Image().pixel(x, y), GetParam().Expected[y][x]) << "pixel " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapDepthTest, testing::ValuesIn(DepthCases()),
                         [](const testing::TestParamInfo<TDepthCase>& info) { return info.param.Name; });

}

namespace {

// The old core header: 16-bit sizes, three-byte palette entries.
TEST(BitmapTest, LoadsTheOldCoreHeader)
{
    Bytes file{'B', 'M'};
    // The file is 40 bytes long: 14 of file header, 12 of core header, two palette entries of 3
    // bytes, and two rows of 4 bytes. The pixels therefore start at 32.
    PutLittleEndian(file, 14 + 12 + 6 + 8, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 14 + 12 + 6, 4);
    PutLittleEndian(file, 12, 4);
    // Width, height, planes and bits per pixel follow as 16-bit values.
    PutLittleEndian(file, 3, 2);
    PutLittleEndian(file, 2, 2);
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 1, 2);
    for (const std::uint8_t byte : {0, 0, 255, 255, 0, 0}) // red, blue
        file.push_back(byte);
    // The bottom row comes first: bits 010 give red, blue, red, and bits 110 give blue, blue, red
    // for the top row.
    for (const std::uint8_t byte : {0b01000000, 0, 0, 0, 0b11000000, 0, 0, 0})
        file.push_back(byte);
    const Bitmap bitmap = Decoded(file);
    ASSERT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Image().pixel(0, 0), Blue);
    EXPECT_EQ(bitmap.Image().pixel(2, 0), Red);
    EXPECT_EQ(bitmap.Image().pixel(1, 1), Blue);
}

TEST(BitmapTest, FilesThatAreNoBitmapsAreNotValid)
{
    TBmpLayout layout{3, 2, 24, 0, {}, {}, Bytes(24, 0)};
    Bytes headerCut = BmpFile(layout);
    // 30 bytes hold the 14-byte file header and just 16 bytes of the header behind it.
    headerCut.resize(30);
    Bytes pixelsCut = BmpFile(layout);
    // Each row is 9 bytes padded to 12, so the picture needs 24 bytes of pixels, far more than a
    // file of 60 bytes has left after its headers.
    pixelsCut.resize(60);
    const std::vector<std::pair<const char*, Bytes>> files{
        {"text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"empty.bmp", Bytes{}},
        {"headercut.bmp", headerCut},
        {"pixelscut.bmp", pixelsCut},
    };
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(RaisedMessage([&file = bytes] { Decoded(file); }), "Bitmap image is not valid") << name;
}

}

namespace {

TEST(ColourTest, ColourValuesAndSystemColours)
{
    // A TColor keeps red in the lowest byte, the reverse of QRgb: 0x102030 is red 0x30, green
    // 0x20, blue 0x10. With the top bit set, the value names a system colour instead.
    const std::vector<std::pair<TColor, QRgb>> cases{
        {0x0000FF, Red},
        {0x00FF00, Green},
        {0xFF0000, Blue},
        {0x102030, qRgb(0x30, 0x20, 0x10)},
        {clBtnFace, qRgb(192, 192, 192)},
        {static_cast<TColor>(0x80000005), White},  // window background
        {static_cast<TColor>(0x80000008), Black},  // window text
        {static_cast<TColor>(0x80000001), qRgb(0, 128, 128)}, // desktop
    };
    for (const auto& [colour, expected] : cases)
        EXPECT_EQ(ToQColor(colour).rgb(), expected) << std::hex << colour;
}

// A window whose paint event shows its canvas, as the game's windows do.
// Keeps the regions its paint events were asked to show.
class CanvasWindow : public QWidget {
public:
    Canvas canvas{this};
    QRegion Painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Regions add up over several paint events, so a test clears Painted before the step it
        // wants to observe.
        Painted += event->region();
        canvas.PaintEvent(event);
    }
};

// Pictures are drawn on a grey window through a real canvas.
class ImageListTest : public testing::Test {
protected:
    ImageListTest()
    {
        canvas.SetSize(20, 10);
        canvas.FillRect({0, 0, 20, 10}, 0x808080);
    }
    QRgb At(int x, int y) const { return canvas.Image().pixel(x, y); }

    // The window must stay declared before the reference below, which is bound to its member.
    CanvasWindow window;
    Canvas& canvas = window.canvas;
};

TEST_F(ImageListTest, CutsPiecesFromTheLeftAndDropsANarrowRemainder)
{
    // Four pieces of 4 pixels make 16; cut to 14, the last piece is 2 pixels wide and must not
    // count as a picture.
    QImage strip = SolidStrip({Qt::red, Qt::green, Qt::blue, Qt::white}, 4, 3).copy(0, 0, 14, 3);
    ImageList pictures(4, 3);
    pictures.AddMasked(Decoded(strip), 0xFF00FF);
    ASSERT_EQ(pictures.Count(), 3);
    EXPECT_EQ(pictures.Picture(0).Image().pixel(3, 2), Red);
    EXPECT_EQ(pictures.Picture(2).Image().pixel(0, 0), Blue);
    // Picture 1 covers x from 5 to 8 and y from 2 to 4, so the checks at x 9 and y 5 lie just
    // outside it.
    canvas.DrawImage(pictures, 1, 5, 2);
    EXPECT_EQ(At(5, 2), Green);
    EXPECT_EQ(At(8, 4), Green);
    EXPECT_EQ(At(9, 4), Grey);
    EXPECT_EQ(At(5, 5), Grey);
    // A number without a picture draws nothing.
    canvas.DrawImage(pictures, 3, 0, 0);
    canvas.DrawImage(pictures, -1, 0, 0);
    EXPECT_EQ(At(0, 0), Grey);
}

TEST_F(ImageListTest, OnlyPixelsExactlyOfTheTransparentColourAreSeeThrough)
{
    struct TMaskCase {
        TColor Transparent;
        QRgb Key;
        QRgb NearKey;
    };
    // The second case names a system colour, so the mask has to be resolved to its real value
    // before pixels are compared. Its near miss differs by one step of blue.
    for (const TMaskCase& mask : {TMaskCase{0xFF00FF, qRgb(255, 0, 255), qRgb(254, 0, 255)},
                                  TMaskCase{clBtnFace, qRgb(192, 192, 192), qRgb(192, 192, 193)}}) {
        QImage picture(3, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, mask.Key);
        picture.setPixel(1, 0, mask.NearKey);
        picture.setPixel(2, 0, Red);
        ImageList pictures(3, 1);
        pictures.AddMasked(Decoded(picture), mask.Transparent);
        // Both rounds draw at the same place without clearing. The check at 1, 1 still holds in
        // the second, because the first left that pixel see-through.
        canvas.DrawImage(pictures, 0, 1, 1);
        EXPECT_EQ(At(1, 1), Grey) << std::hex << mask.Transparent;
        EXPECT_EQ(At(2, 1), mask.NearKey);
        EXPECT_EQ(At(3, 1), Red);
        EXPECT_EQ(pictures.Picture(0).Image().pixel(0, 0), mask.Key) << "the cut picture keeps every pixel";
    }
}

TEST_F(ImageListTest, APictureWithNothingSeeThroughIsKeptOnceAsItWasCut)
{
    const Bitmap field(SolidStrip({Qt::red}, 4, 3));
    ImageList pictures(4, 3);
    pictures.AddMasked(field, 0xFF00FF);
    EXPECT_FALSE(pictures.Masked(0).hasAlphaChannel());
    // Equal addresses of the pixels prove that the data is shared, where equal contents would also
    // pass for a copy.
    EXPECT_EQ(pictures.Masked(0).constBits(), field.Image().constBits()) << "no copy of the field picture";
    EXPECT_EQ(pictures.Picture(0).Image(), field.Image());
    ImageList bricks(4, 3);
    bricks.AddMasked(Bitmap(SolidStrip({Qt::red, Qt::magenta}, 4, 3)), 0xFF00FF);
    EXPECT_FALSE(bricks.Masked(0).hasAlphaChannel());
    // Masking is decided for each piece: the magenta one gets an alpha channel while its red
    // neighbour in the same strip stays without.
    EXPECT_TRUE(bricks.Masked(1).hasAlphaChannel());
    EXPECT_EQ(bricks.Picture(1).Image().pixel(2, 1), qRgb(255, 0, 255));
}

TEST_F(ImageListTest, CopyRectTakesOnlyWhatLiesInsideTheBitmap)
{
    const Bitmap pattern(PositionPattern(6, 4));
    // PositionPattern puts x into red and y into green, so a copied pixel tells where it came
    // from. Right and bottom edges are exclusive: dest 2, 2 takes source 1, 2, and dest 5, 3 takes
    // source 4, 3.
    canvas.CopyRect({2, 2, 6, 5}, pattern, {1, 2, 5, 5});
    EXPECT_EQ(At(2, 2), qRgb(1, 2, 128));
    EXPECT_EQ(At(5, 3), qRgb(4, 3, 128));
    // Row 4 of the source lies below the bitmap: that row of dest is untouched.
    EXPECT_EQ(At(2, 4), Grey);
    // Source columns -2 and -1 do not exist, so dest columns 10 and 11 stay grey and column 12
    // takes source column 0. The part that is left must not shift to the left.
    canvas.CopyRect({10, 0, 14, 4}, pattern, {-2, 0, 2, 4});
    EXPECT_EQ(At(11, 0), Grey);
    EXPECT_EQ(At(12, 0), qRgb(0, 0, 128));
    EXPECT_EQ(At(13, 3), qRgb(1, 3, 128));
}

TEST_F(ImageListTest, ANewSizeKeepsWhatFitsAndTheRestIsBlack)
{
    canvas.SetSize(30, 5);
    EXPECT_EQ(At(19, 4), Grey);
    EXPECT_EQ(At(20, 0), Black);
    EXPECT_EQ(canvas.Image().height(), 5);
}

TEST_F(ImageListTest, FlushShowsWhatChangedAtOnce)
{
    window.setFixedSize(20, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Whatever is pending from the setup and from showing the window is painted now, so that the
    // regions recorded afterwards belong to the FillRect below.
    canvas.Flush();
    window.Painted = QRegion();
    canvas.FillRect({4, 4, 8, 8}, 0x0000FF);
    EXPECT_TRUE(window.Painted.isEmpty()) << "drawing alone shows nothing yet";
    canvas.Flush();
    // FillRect takes edges and QRegion takes a size, so 4, 4, 8, 8 becomes 4 x 4 pixels at 4, 4.
    EXPECT_EQ(window.Painted, QRegion(4, 4, 4, 4)) << "the changed rectangle, painted before Flush returns";
    window.Painted = QRegion();
    canvas.Flush();
    EXPECT_TRUE(window.Painted.isEmpty()) << "nothing changed since";
}

}
