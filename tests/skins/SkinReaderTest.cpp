/*
 * Writes small skins into a temporary game folder and checks two ways of reading them: ReadSkin
 * called directly, and TFirstSkinRead, which hands over its result or its failure through Take.
 * ReadSkin is told three things of the game: whether this is the first load, whether the game may
 * change, and its present colour count. It answers a refusal with an empty optional, and raises a
 * message for a first skin without squares. The SelectedSkin setting is shared through
 * SettingsKey, so a test that checks it writes it beforehand.
 */
#include "platform/SettingsKey.h"
#include "skins/FirstSkinRead.h"
#include "skins/SkinReader.h"
#include "support/Fixtures.h"
#include "support/Raised.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A skin of the colour count: a 60 x 40 background and bricks of 2 x 2.
TSkinFolder Skin(const TempFolder& game, const std::string& name, int colourCount, const std::string& more = {})
{
    TSkinFolder skin(game.Path(), name);
    // The strip holds one square more than there are colours: five colours give 2 * (5 + 1) = 12
    // pixels. The extra text follows the [squares] section, so it must open a section of its own
    // unless it adds to that one.
    skin.Picture("bg.bmp", Solid(60, 40, Qt::darkBlue))
        .Picture("squares.bmp", Solid(2 * (colourCount + 1), 2, Qt::red))
        .Description("[squares]\nSQUARES=" + std::to_string(colourCount) + "\n" + more);
    return skin;
}

struct TReadCase {
    const char* Quirk;
    TSkinGame Game;
    bool Read;
};

class ColourCountRule : public testing::TestWithParam<TReadCase> {
protected:
    TempFolder Game;
};

// The reader decides alone from what it is told of the game; it touches no window.
TEST_P(ColourCountRule, DecidesWhetherASkinOfFiveColoursIsRead)
{
    Skin(Game, "five", 5);
    const TReadCase& c = GetParam();
    const std::optional<TSkinLoad> load = ReadSkin(PortableFolders(Game.Path()), "five", c.Game);
    ASSERT_EQ(load.has_value(), c.Read) << c.Quirk;
    if (load) {
        EXPECT_EQ(load->Skin.FColourCount, 5);
        EXPECT_EQ(load->Skin.FSkinFolder, "five");
    }
}

// Each of the first three rows has one ground for reading the five colours: a first load, a game
// that may change, or a count of 5. The last has none, as 3 differs from 5.
INSTANTIATE_TEST_SUITE_P(Games, ColourCountRule,
                         testing::Values(TReadCase{"the first load", {true, false, 3}, true},
                                         TReadCase{"a game that may change", {false, true, 3}, true},
                                         TReadCase{"the same count", {false, false, 5}, true},
                                         TReadCase{"another count refused", {false, false, 3}, false}));

TEST(SkinReader, ReadsTheWholeSkinApartAndRecordsNothing)
{
    const TempFolder game;
    Skin(game, "night", 4, "[images]\nStar=5,6\n[LEVEL_2]\nMOVE=Star,1,1\n").Picture("Star.bmp", Solid(3, 3, Qt::yellow));
    SettingsKey::Write("SelectedSkin", "default");
    const std::optional<TSkinLoad> load = ReadSkin(PortableFolders(game.Path()), "night", {false, true, 3});
    ASSERT_TRUE(load);
    EXPECT_EQ(load->Skin.FBackground->Width(), 60);
    // This is the width of one brick; the strip for four colours is 2 * 5 = 10 wide.
    EXPECT_EQ(load->Skin.FBrickImages->Width(), 2);
    EXPECT_EQ(load->Skin.FExtraImages[0]->Name, "Star.bmp");
    ASSERT_EQ(load->Skin.FLevelActions.size(), 1u);
    EXPECT_EQ(load->Skin.FLevelActions[0].AtLevel, 2);
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "default") << "only taking a skin over records it";
}

TEST(SkinReader, AFirstSkinWithoutSquaresIsRefusedWithItsReason)
{
    const TempFolder game;
    const TGameFolders folders = PortableFolders(game.Path());
    TSkinFolder(game.Path(), "bare").Picture("bg.bmp", Solid(60, 40, Qt::darkBlue)).Description("[images]\n");
    EXPECT_FALSE(ReadSkin(folders, "bare", {false, true, 3})->HasBricks) << "a later skin keeps the bricks before";
    EXPECT_EQ(RaisedMessage([&] { ReadSkin(folders, "bare", {true, true, 0}); }),
              "The skin \"bare\" cannot be used: its blokkari.ini has no SQUARES entry in section [squares]");
}

// The first skin is read on a thread of its own: what it read, or the reason
// it failed, reaches the window that takes it over. Only a skin read whole is
// recorded as the selected one.
TEST(FirstSkinRead, HandsOverTheReadSkinOrItsFailure)
{
    const TempFolder game;
    Skin(game, "night", 4);
    SettingsKey::Write("SelectedSkin", "");
    TFirstSkinRead night(PortableFolders(game.Path()), "night");
    // Starting the read of a folder that does not exist must not raise here, outside
    // RaisedMessage: the failure is kept until Take.
    TFirstSkinRead missing(PortableFolders(game.Path()), "ocean");
    EXPECT_EQ(night.Folder(), "night");
    const std::optional<TSkinLoad> load = night.Take();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->Skin.FColourCount, 4);
    EXPECT_EQ(load->Skin.FBackground->Width(), 60);
    EXPECT_EQ(RaisedMessage([&] { missing.Take(); }), "The skin folder \"ocean\" is missing");
    // The failed read was taken last, and the setting still names the skin read whole.
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "night");
}

}
