/*
 * Sends simulated mouse events to a link widget and checks which URLs reach the recording test
 * services, then grabs a picture of a second link to check its colour and font.
 */
#include "platform/UrlLink.h"
#include "support/TestServices.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class UrlLinkTest : public testing::Test {
protected:
    UrlLinkTest()
    {
        Link.SetServices(Services);
        Link.resize(40, 20);
        Link.SetUrl("http://host.test/page?5");
    }
    TTestServices Services;
    // Declared after Services, so it is destroyed first and does not outlive the services it was
    // given.
    UrlLink Link;
    // A reference, not a copy, so URLs recorded during a test show up here.
    const std::vector<std::string>& Opened = Services.OpenedUrls;
};

TEST_F(UrlLinkTest, AClickOpensItsUrl)
{
    QTest::mouseClick(&Link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Opened, std::vector<std::string>{"http://host.test/page?5"});
}

TEST_F(UrlLinkTest, TheRightButtonOpensNothing)
{
    QTest::mouseClick(&Link, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(Opened.empty());
}

TEST_F(UrlLinkTest, ReleasedOutsideOpensNothing)
{
    QTest::mousePress(&Link, Qt::LeftButton, {}, QPoint(10, 10));
    // The link is 40 pixels wide, so x = 60 lies past its right edge, while the press at x = 10
    // was inside.
    QTest::mouseRelease(&Link, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(Opened.empty());
}

TEST_F(UrlLinkTest, ShowsThePointingHand)
{
    EXPECT_EQ(Link.cursor().shape(), Qt::PointingHandCursor);
}

// Blue and underlined, in the window's own face and size.
TEST(UrlLinkLook, IsBlueAndUnderlinedInTheWindowsFont)
{
    QWidget window;
    QFont windowFont(QStringLiteral("DejaVu Sans"));
    windowFont.setPixelSize(17);
    window.setFont(windowFont);
    UrlLink link(&window);
    link.setText(QStringLiteral("MMMM"));
    link.resize(80, 24);

    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.font().pixelSize(), 17);
    EXPECT_EQ(link.font().family(), windowFont.family());
    const QImage shown = link.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts pure blue only; antialiased glyph edges blend into other shades and add nothing.
    int bluePixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            bluePixels += shown.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_GT(bluePixels, 20);
}

}
