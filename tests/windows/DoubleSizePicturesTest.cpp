#include "about/About.h"
#include "highscores/HiScore.h"
#include "platform/GameFolders.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QDirIterator>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Run by CTest on a screen scaled by 2 (QT_SCALE_FACTOR), where the windows
// show the 2x forms of their pictures.
namespace {

QString DoubleSizeName(const QString& picture)
{
    return picture.chopped(4) + QStringLiteral("@2x.png");
}

// Every picture compiled into the program that a window shows: all but the
// toolkit's own and the desktop files under :/package/, which the desktop
// gets as files of its theme's sizes.
std::vector<QString> WindowPictures()
{
    std::vector<QString> pictures;
    QDirIterator resources(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (resources.hasNext()) {
        const QString picture = resources.next();
        if (!picture.startsWith(QStringLiteral(":/qt-project.org/")) && !picture.startsWith(QStringLiteral(":/package/"))
            && !picture.endsWith(QStringLiteral("@2x.png")))
            pictures.push_back(picture);
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

TEST(DoubleSizePictures, EveryPictureOfTheWindowsHasAFormOfTwiceItsSize)
{
    const std::vector<QString> pictures = WindowPictures();
    ASSERT_NE(std::find(pictures.begin(), pictures.end(), QStringLiteral(":/pictures/about-empty-icon.png")),
              pictures.end())
        << "the compiled-in pictures were not found";
    for (const QString& picture : pictures) {
        const QImage doubled(DoubleSizeName(picture), "png");
        EXPECT_FALSE(doubled.isNull()) << picture.toStdString() << " has no 2x form";
        EXPECT_EQ(doubled.size(), QImage(picture, "png").size() * 2) << picture.toStdString();
    }
}

class ScaledWindows : public testing::Test {
protected:
    TempCurrentFolder Folder;
    TTestServices Services;
    TGameFolders Folders = PortableFolders(Folder.Path());
};

// A missing 2x form is a warning from the toolkit and a blurred picture.
TEST_F(ScaledWindows, BuildingTheWindowsWarnsOfNoMissingPicture)
{
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings.push_back(message.toStdString()); });
    {
        const TForm2 about(Services, Folders);
        const TForm3 highScores(Services, Folders.GameFolder, {});
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, std::vector<std::string>{});
}

// The skin list's icons are 32 x 16 at every scale, one a skin: the empty one
// is its 1x form there.
TEST_F(ScaledWindows, ASkinWithoutAnIconGetsTheEmptyIconAtTheListsSize)
{
    TForm2 about(Services, Folders);
    ASSERT_EQ(about.devicePixelRatioF(), 2.0);
    std::filesystem::create_directories("plain");
    WriteText("plain/blokkari.ini", "[Skin]\r\n");
    about.FormActivate();
    ASSERT_EQ(about.ImageList1.Count(), 1);
    EXPECT_EQ(about.ImageList1.Picture(0).Image().convertToFormat(QImage::Format_RGB32),
              QImage(QStringLiteral(":/pictures/about-empty-icon.png"), "png").convertToFormat(QImage::Format_RGB32));
}

}
