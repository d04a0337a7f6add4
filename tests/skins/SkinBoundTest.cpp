#include "mainwindow/newMain.h"
#include "platform/BmpDecoder.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "skins/LevelActions.h"
#include "skins/SkinCheck.h"
#include "skins/SkinFiles.h"
#include "skins/SkinReader.h"
#include "support/BmpFile.h"
#include "support/Fixtures.h"
#include "support/Raised.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

// The pictures of a whole skin are bounded together, as their headers claim
// them, before any is decoded: a stranger's skin of small files that claim
// huge pictures cannot take gigabytes.
namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t ClaimedBytes = std::uint64_t{4096} * 4096 * 4;

// A run-length bitmap of 1,080 bytes that claims 4096 x 4096 pixels.
void WriteClaimingPicture(const fs::path& path)
{
    const Bytes bytes = BmpFile({.Width = 4096, .Height = 4096, .BitCount = 8, .Compression = 1,
                                 .Palette = std::vector<std::uint32_t>(256), .Masks = {}, .Pixels = {0, 1}});
    ASSERT_EQ(bytes.size(), 1080u);
    WriteText(path, {bytes.begin(), bytes.end()});
}

const char* const Refusal = "The pictures of the skin \"claims\" would take more than 256 MiB";

class SkinBound : public testing::Test {
protected:
    ~SkinBound() override { WavePlayer::PlayAsync(nullptr); }

    // A small complete skin; the description's other sections follow.
    TSkinFolder Skin(const std::string& name, const std::string& more) const
    {
        TSkinFolder skin(Game.Path(), name);
        skin.Picture("bg.bmp", Solid(40, 30, Qt::darkBlue))
            .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue}, 2, 2))
            .Description("[squares]\nSQUARES=3\n" + more);
        return skin;
    }

    // A skin of that many claiming pictures, named p0, p1 and so on.
    void ClaimingSkin(const std::string& name, int pictures, const std::string& more = {}) const
    {
        std::string images = "[images]\n";
        for (int picture = 0; picture < pictures; ++picture)
            images += "p" + std::to_string(picture) + "=0,0\n";
        const TSkinFolder skin = Skin(name, images + more);
        for (int picture = 0; picture < pictures; ++picture)
            WriteClaimingPicture(skin.File("p" + std::to_string(picture) + ".bmp"));
    }

    TGameFolders Folders() const { return PortableFolders(Game.Path()); }

    const TempFolder Game;
};

// Thirty of them took about 2 GB before; the bound refuses the fourth.
TEST_F(SkinBound, ThirtyClaimingPicturesAreRefusedFromTheirHeadersNamingTheSkinAndTheBound)
{
    ClaimingSkin("claims", 30);
    const std::uint64_t before = DecodedPixelBytes();
    EXPECT_EQ(RaisedMessage([&] { ReadSkin(Folders(), "claims", {true, true, 0}); }), Refusal);
    const std::uint64_t decoded = DecodedPixelBytes() - before;
    EXPECT_LE(decoded, MaxSkinPictureBytes);
    EXPECT_GE(decoded, 3 * ClaimedBytes) << "the three that fit were decoded";
}

TEST_F(SkinBound, ThreeClaimingPicturesBesideSmallOnesFit)
{
    ClaimingSkin("claims", 3);
    const std::optional<TSkinLoad> load = ReadSkin(Folders(), "claims", {true, true, 0});
    ASSERT_TRUE(load);
    EXPECT_EQ(load->Skin.FExtraImageCount, 3);
}

// The base skin's pictures are the skin's too.
TEST_F(SkinBound, TheBaseSkinsPicturesCount)
{
    ClaimingSkin("base", 2);
    Skin("claims", "BASE=base\n[images]\np0=0,0\np1=0,0\nown=0,0\n");
    WriteClaimingPicture(Game.Path() / "claims" / "own.bmp");
    ASSERT_TRUE(ReadSkin(Folders(), "claims", {true, true, 0})) << "three fit";
    Skin("claims", "BASE=base\n[images]\np0=0,0\np1=0,0\nown=0,0\nmore=0,0\n");
    WriteClaimingPicture(Game.Path() / "claims" / "more.bmp");
    EXPECT_EQ(RaisedMessage([&] { ReadSkin(Folders(), "claims", {true, true, 0}); }), Refusal);
}

// A level action's picture takes the place of the one it replaces: a new game
// that puts the first look back every time does not add up.
TEST_F(SkinBound, ALevelActionsPictureTakesThePlaceOfTheOneItReplaces)
{
    ClaimingSkin("claims", 2, "Star=0,0\n[LEVEL_1]\nREPLACE1=p0,other\n[LEVEL_2]\nREPLACE2=Star,other\n");
    WriteBitmap(Game.Path() / "claims" / "Star.bmp", Solid(3, 3, Qt::yellow));
    WriteClaimingPicture(Game.Path() / "claims" / "other.bmp");
    std::optional<TSkinLoad> load = ReadSkin(Folders(), "claims", {true, true, 0});
    ASSERT_TRUE(load);
    for (int game = 0; game < 10; ++game)
        EXPECT_NO_THROW(ApplyLevelActions(load->Skin, 1)) << "new game " << game;
    EXPECT_NO_THROW(ApplyLevelActions(load->Skin, 2)) << "a third claiming picture fits";
    WriteText(Game.Path() / "claims" / "blokkari.ini",
              "[squares]\nSQUARES=3\n[images]\np0=0,0\np1=0,0\np2=0,0\nStar=0,0\n[LEVEL_2]\nREPLACE=Star,other\n");
    WriteClaimingPicture(Game.Path() / "claims" / "p2.bmp");
    load = ReadSkin(Folders(), "claims", {true, true, 0});
    ASSERT_TRUE(load);
    EXPECT_EQ(RaisedMessage([&] { ApplyLevelActions(load->Skin, 2); }), Refusal);
    EXPECT_EQ(load->Skin.FExtraImages[3]->Images->Width(), 3) << "the refused picture changes nothing";
}

// The notes keep a bound of their own, as the chooser's icon does.
TEST_F(SkinBound, TheNotesAreNotCounted)
{
    ClaimingSkin("claims", 3);
    WriteClaimingPicture(Game.Path() / "claims" / "gameover.bmp");
    const std::optional<TSkinLoad> load = ReadSkin(Folders(), "claims", {true, true, 0});
    ASSERT_TRUE(load);
    EXPECT_EQ(LoadNotePicture(*load->Skin.FSource, "gameover.bmp").Width(), 4096);
}

// At start the refused skin is reported and the default skin takes its place,
// as for any skin that fails.
TEST_F(SkinBound, ARefusedSkinAtStartIsReportedAndTheDefaultSkinLoads)
{
    ClaimingSkin("claims", 30);
    Skin("default", "");
    SettingsKey::Write("SelectedSkin", "claims");
    const TTestServices services;
    const TForm4 window(services, Folders());
    ASSERT_EQ(services.Messages.size(), 1u);
    EXPECT_EQ(services.Messages[0], Refusal);
    EXPECT_EQ(window.Skin().FSkinFolder, "default");
}

TEST_F(SkinBound, TheSkinCheckerReportsTheRefusalAtTheEntryThatPassesTheBound)
{
    ClaimingSkin("claims", 30);
    const std::uint64_t before = DecodedPixelBytes();
    const std::vector<TSkinProblem> problems = CheckSkin(Folders(), "claims");
    EXPECT_LE(DecodedPixelBytes() - before, MaxSkinPictureBytes + 2 * MiB);
    const auto refusal = std::find_if(problems.begin(), problems.end(),
                                      [](const TSkinProblem& problem) { return problem.Message == Refusal; });
    ASSERT_NE(refusal, problems.end());
    EXPECT_TRUE(refusal->Error);
    EXPECT_EQ(refusal->Key, "p3");
}

}
