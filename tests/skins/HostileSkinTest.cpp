#include "mainwindow/newMain.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "skins/SkinList.h"
#include "skins/SkinReader.h"
#include "support/BmpFile.h"
#include "support/Fixtures.h"
#include "support/Raised.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QTest>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

// Skins downloaded from strangers: links out of the folder, special files,
// pictures that claim more than they hold, oversized files, numbers at the
// edge of the integers.
namespace {

TSkinFolder Skin(const std::string& description = "[squares]\nSQUARES=3\n")
{
    TSkinFolder skin("skin");
    skin.Picture("bg.bmp", Solid(40, 30, Qt::darkBlue))
        .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue}, 2, 2))
        .Description(description);
    return skin;
}

std::vector<std::string> SkinFolders()
{
    std::vector<std::string> folders;
    for (const TListedSkin& skin : ListSkins(CurrentFolders(), 32, 16))
        folders.push_back(skin.Folder);
    return folders;
}

std::string ReadError(const std::string& folder)
{
    return RaisedMessage([&] { ReadSkin(CurrentFolders(), folder, {true, true, 0}); });
}

// Kibibytes the process holds in memory now.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

class HostileSkin : public testing::Test {
protected:
    HostileSkin()
    {
        fs::create_directory("outside");
        WriteBitmap("outside/bg.bmp", Solid(40, 30, Qt::red));
    }
    ~HostileSkin() override { WavePlayer::PlayAsync(nullptr); }

    // Plays in the main window of the skin folder "skin", shown and painted.
    static void PlayInWindow(const std::function<void(TForm4&)>& play)
    {
        SettingsKey::Write("SelectedSkin", "skin");
        const TTestServices services;
        TForm4 window(services, CurrentFolders());
        EXPECT_EQ(window.Skin().FSkinFolder, "skin");
        window.show();
        window.FormPaint();
        play(window);
    }

    TempCurrentFolder Folder;
};

TEST_F(HostileSkin, ALinkOutOfTheFolderFailsAsAMissingFile)
{
    Skin();
    fs::remove("skin/bg.bmp");
    fs::create_symlink(fs::absolute("outside/bg.bmp"), "skin/bg.bmp");
    EXPECT_EQ(ReadError("skin"), "Cannot open file skin\\bg.bmp");
    fs::remove("skin/blokkari.ini");
    WriteText("outside/blokkari.ini", "[squares]\nSQUARES=3\n");
    fs::create_symlink(fs::absolute("outside/blokkari.ini"), "skin/blokkari.ini");
    EXPECT_EQ(ReadError("skin"), "The skin folder \"skin\" has no blokkari.ini");
    EXPECT_EQ(SkinFolders(), std::vector<std::string>{"outside"}) << "the linked description names no skin";
}

// Opening the pipe would wait for a writer for ever: only a name check that
// never opens it lets the load end.
TEST_F(HostileSkin, APipeOrADeviceIsNeverOpened)
{
    Skin("[squares]\nSQUARES=3\n[audio]\nREMOVE=remove.wav\nCYCLE=cycle.wav\n");
    ASSERT_EQ(mkfifo("outside/pipe", 0600), 0);
    fs::create_symlink(fs::absolute("outside/pipe"), "skin/remove.wav");
    fs::create_symlink("/dev/zero", "skin/cycle.wav");
    ASSERT_EQ(mkfifo("skin/Star.bmp", 0600), 0);
    const std::optional<TSkinLoad> load = ReadSkin(CurrentFolders(), "skin", {true, true, 0});
    ASSERT_TRUE(load);
    EXPECT_EQ(load->Skin.FRemoveSound, nullptr);
    EXPECT_EQ(load->Skin.FCycleSound, nullptr);
    WriteText("skin/blokkari.ini", "[squares]\nSQUARES=3\n[images]\nStar=1,1\n");
    EXPECT_EQ(ReadError("skin"), "Cannot open file skin\\Star.bmp");
}

// The start sound is read as the other sounds: a link out of the folder gives none.
TEST_F(HostileSkin, AStartSoundLinkedOutOfTheFolderIsNone)
{
    Skin("[squares]\nSQUARES=3\n[audio]\nSTARTGAME=start.wav\n");
    WriteText("outside/start.wav", "RIFF");
    WriteText("skin/own.wav", "RIFF");
    fs::create_symlink(fs::absolute("outside/start.wav"), "skin/start.wav");
    EXPECT_EQ(ReadSkin(CurrentFolders(), "skin", {true, true, 0})->Skin.FStartSound, nullptr);
    WriteText("skin/blokkari.ini", "[squares]\nSQUARES=3\n[audio]\nSTARTGAME=own.wav\n");
    EXPECT_NE(ReadSkin(CurrentFolders(), "skin", {true, true, 0})->Skin.FStartSound, nullptr);
}

TEST_F(HostileSkin, AFolderNamedLikeTheDescriptionFileIsNoDescription)
{
    fs::create_directories("skin/blokkari.ini");
    EXPECT_EQ(ReadError("skin"), "The skin folder \"skin\" has no blokkari.ini");
}

// A run-length picture of a hundred bytes that claims 30000 x 30000 pixels.
TEST_F(HostileSkin, APictureThatClaimsMoreThanItHoldsIsRefusedBeforeAnythingIsAllocated)
{
    const Bytes bomb = BmpFile({.Width = 30000, .Height = 30000, .BitCount = 8, .Compression = 1,
                                .Palette = std::vector<std::uint32_t>(256), .Masks = {},
                                .Pixels = Bytes(40)});
    Skin();
    WriteText("skin/bg.bmp", {bomb.begin(), bomb.end()});
    const long before = ResidentKiB();
    EXPECT_EQ(ReadError("skin"), "Bitmap image is not valid");
    EXPECT_LT(ResidentKiB() - before, 64 * 1024) << "KiB taken by the attempt";
}

TEST_F(HostileSkin, AnOversizedDescriptionFileIsRefusedWithItsReason)
{
    Skin(std::string("[squares]\nSQUARES=3\n; ") + std::string(std::size_t{1} << 20, 'x') + "\n");
    EXPECT_EQ(ReadError("skin"), "The blokkari.ini of the skin folder \"skin\" is larger than 1 MiB");
}

TEST_F(HostileSkin, MoreColoursThanACellHoldsAreRefusedNamingTheEntry)
{
    Skin("[squares]\nSQUARES=300\n");
    EXPECT_EQ(ReadError("skin"), "SQUARES=300 is more colours than a field holds (at most 254)");
}

// Under UndefinedBehaviorSanitizer an overflow here ends the run.
TEST_F(HostileSkin, AFieldAtTheEdgeOfTheIntegersPaintsAndPlays)
{
    Skin("[squares]\nSQUARES=3\nOFFSET=2147483000,2147483000\n[images]\nGrid=2147483000,-2147483000\n")
        .Picture("Grid.bmp", Solid(40, 28, Qt::gray));
    PlayInWindow([](TForm4& window) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(&window, Qt::Key_Space);
        EXPECT_EQ(window.Board().Score(), 0);
    });
}

// A place at the edge of the integers, whose sums pass them, and a tame place
// as far out of sight: the window draws the two alike.
struct TFarPlace {
    const char* What;
    std::string Hostile;
    std::string Tame;
};

class FarPlace : public HostileSkin, public testing::WithParamInterface<TFarPlace> {
protected:
    // The window's backing image after it has painted, shown the cursor, pressed
    // under it, been clicked, cycled its colours and begun level 1.
    QImage Drawn(const std::string& entries)
    {
        Skin("[squares]\nSQUARES=3\n" + entries)
            .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue}, 6, 6))
            .Picture("Grid.bmp", Solid(40, 28, Qt::gray))
            .Picture("about.bmp", SolidStrip({Qt::red, Qt::green}, 6, 4))
            .Picture("Star.bmp", Solid(5, 5, Qt::yellow))
            .Picture("numbers.bmp", SolidStrip(std::vector<QColor>(10, Qt::white), 3, 5));
        QImage image;
        PlayInWindow([&](TForm4& window) {
            for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Return, Qt::Key_Space})
                QTest::keyClick(&window, key);
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
            window.ApplyLevelActions(1);
            QTest::keyClick(&window, Qt::Key_Down);
            image = window.WindowCanvas().Image().copy();
        });
        fs::remove_all("skin");
        return image;
    }
};

// Under UndefinedBehaviorSanitizer an overflow here ends the run.
TEST_P(FarPlace, DrawsAsATamePlaceOutOfSight)
{
    const QImage hostile = Drawn(GetParam().Hostile);
    EXPECT_EQ(hostile, Drawn(GetParam().Tame)) << GetParam().What;
}

INSTANTIATE_TEST_SUITE_P(
    Skins, FarPlace,
    testing::Values(
        TFarPlace{"a field offset", "OFFSET=2147483600,8\n[images]\nGrid=2,2\n",
                  "OFFSET=100000,8\n[images]\nGrid=2,2\n"},
        TFarPlace{"a button", "[images]\nABOUT=2147483647,2147483647\n", "[images]\nABOUT=100000,100000\n"},
        TFarPlace{"a field picture", "[images]\nGrid=2147483647,2147483647\n", "[images]\nGrid=100000,100000\n"},
        TFarPlace{"a picture at the low edge", "[images]\nStar=-2147483648,-2147483648\n",
                  "[images]\nStar=-100000,-100000\n"},
        TFarPlace{"a picture moved at level 1", "[images]\nStar=1,1\n[LEVEL_1]\nMOVE=Star,2147483647,-2147483648\n",
                  "[images]\nStar=1,1\n[LEVEL_1]\nMOVE=Star,100000,-100000\n"},
        TFarPlace{"a score of digits", "[entryfields]\nBITMAP=0\nSCORE=2147483600,2147483600,2147483647,100\n",
                  "[entryfields]\nBITMAP=0\nSCORE=100000,100000,50,100\n"},
        TFarPlace{"a score field of a negative size",
                  "[entryfields]\nBITMAP=0\nSCORE=-2147483648,-2147483648,-2147483648,-1\n",
                  "[entryfields]\nBITMAP=0\nSCORE=-100000,-100000,0,0\n"}),
    [](const testing::TestParamInfo<TFarPlace>& info) { return std::to_string(info.index); });

TEST_F(HostileSkin, ASelectedSkinWithAControlCharacterIsTheDefault)
{
    Skin();
    fs::rename("skin", "de\tfault");
    TSkinFolder("default")
        .Picture("bg.bmp", Solid(30, 20, Qt::darkGreen))
        .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue}, 2, 2))
        .Description("[squares]\nSQUARES=3\n");
    SettingsKey::Write("SelectedSkin", "de\tfault");
    const TTestServices services;
    const TForm4 window(services, CurrentFolders());
    EXPECT_EQ(window.Skin().FSkinFolder, "default");
    EXPECT_TRUE(services.Messages.empty());
}

}
