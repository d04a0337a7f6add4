#include "platform/UrlLink.h"
#include "support/TestServices.h"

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
    UrlLink Link;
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
    QTest::mouseRelease(&Link, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(Opened.empty());
}

TEST_F(UrlLinkTest, ShowsThePointingHand)
{
    EXPECT_EQ(Link.cursor().shape(), Qt::PointingHandCursor);
}

}
