/*
 * Pins down how the text of a skin description is read, from small helpers up to whole sections.
 * Key matching and splitting around separators come first, then the positions, colours and level
 * numbers made from such parts, then the rules for which paths and folder names are accepted. The
 * last test runs a complete description through ReadLevelActions and checks the list of actions it
 * yields. Most cases are odd input, since the exact result for a missing comma or a repeated key
 * is part of the behaviour kept here.
 */
#include "rules/IniFile.h"
#include "rules/LevelActionReader.h"
#include "rules/SkinPaths.h"
#include "rules/SkinValues.h"
#include "rules/TextParts.h"
#include "support/Raised.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Key is the position in the list given to FindKey, counted from 0, or -1 when no key fits.
struct TKeyCase {
    const char* Entry;
    int Key;
};

class EntryFieldKeys : public testing::TestWithParam<TKeyCase> {};

// The keys of section "entryfields" in the order they are tried.
TEST_P(EntryFieldKeys, FirstMatchingPrefixWins)
{
    EXPECT_EQ(FindKey(GetParam().Entry, {"LEVELFONT", "LEVELSIZE", "LEVELCOLOR", "SCOREFONT", "SCORESIZE",
                                         "SCORECOLOR", "SCORE", "LEVEL", "FONT", "SIZE", "COLOR", "BITMAP"}),
              GetParam().Key);
}

// "LEVELCOLOR=$FF" begins with both LEVELCOLOR and LEVEL and gets 2, not 7, because the longer key
// stands earlier; moving LEVEL to the front would hide the three longer ones. "SCOREX=1" still
// counts as SCORE, as only the beginning is compared.
INSTANTIATE_TEST_SUITE_P(Rules, EntryFieldKeys,
                         testing::Values(TKeyCase{"SCOREFONT=Arial", 3}, TKeyCase{"ScoreFont=Arial", 3},
                                         TKeyCase{"SCORE=5,6,100,20", 6}, TKeyCase{"score=5,6,100,20", 6},
                                         TKeyCase{"SCOREX=1", 6}, TKeyCase{"LEVELCOLOR=$FF", 2},
                                         TKeyCase{"LEVEL=1,2,3,4", 7}, TKeyCase{"levels=1,2,3,4", 7},
                                         TKeyCase{"FONTS=Arial", 8}, TKeyCase{"Bitmap=0", 11},
                                         TKeyCase{"SCOR=1", -1}, TKeyCase{"XSCORE=1", -1}, TKeyCase{"", -1}));

// The key may be followed by more letters, so "Gridlines" is a GRID entry, but it has to start the
// entry, and an entry shorter than the key does not match.
TEST(HasKey, ComparesTheEntrysFirstCharactersInUpperCase)
{
    EXPECT_TRUE(HasKey("Gridlines=10,20", "GRID"));
    EXPECT_TRUE(HasKey("aboutbox=1,2", "ABOUT"));
    EXPECT_FALSE(HasKey("MyGrid=1,2", "GRID"));
    EXPECT_FALSE(HasKey("GRI", "GRID"));
}

// Without the separator the two halves differ: TextBefore gives an empty text, TextAfter the whole
// input. TextBetween looks for the closing mark only behind the opening one, so the comma in
// "A,B=10,20" is passed over and the result is 10. If either mark is missing it gives an empty
// text.
TEST(TextHelpers, PartsAroundTheFirstSeparator)
{
    EXPECT_EQ(TextBefore("Star=10,20", "="), "Star");
    EXPECT_EQ(TextBefore("Star", "="), "");
    EXPECT_EQ(TextBefore("a=b=c", "="), "a");
    EXPECT_EQ(TextAfter("a=b=c", "="), "b=c");
    EXPECT_EQ(TextAfter("Star", "="), "Star");
    EXPECT_EQ(TextAfter("skin\\sub\\x.bmp", "\\"), "sub\\x.bmp");
    EXPECT_EQ(TextBetween("ABOUT=10,20", "=", ","), "10");
    EXPECT_EQ(TextBetween("ABOUT=10", "=", ","), "");
    EXPECT_EQ(TextBetween("A,B=10,20", "=", ","), "10");
    EXPECT_EQ(TextBetween("ABOUT10,20", "=", ","), "");
    EXPECT_EQ(TextBetween("<<a>>b>>", "<<", ">>"), "a");
}

TEST(ReadPosition, XBetweenTheEqualsAndTheCommaYAfterTheFirstComma)
{
    const TPosition at = ReadPosition("ABOUT=10, 20");
    EXPECT_EQ(at.X, 10);
    EXPECT_EQ(at.Y, 20);
    // The dollar sign marks hexadecimal, so $10 is 16.
    EXPECT_EQ(ReadPosition("Star=-5,$10").Y, 16);
}

TEST(ReadPosition, WithoutACommaXIsEmptyAndFails)
{
    // The message quotes an empty text, which shows that X is converted first and that its failure
    // ends the reading.
    EXPECT_EQ(RaisedMessage([] { ReadPosition("ABOUT=10"); }), "'' is not a valid integer value");
}

TEST(ReadPosition, ACommaInTheKeyTakesYFromTheKey)
{
    // X would be a sound 10 here, but Y is the text after the first comma of the whole entry,
    // which is "B=10,20".
    EXPECT_EQ(RaisedMessage([] { ReadPosition("A,B=10,20"); }), "'B=10,20' is not a valid integer value");
}

TEST(ReadColour, HexadecimalAndDecimalMagentaAreTheSame)
{
    EXPECT_EQ(ReadColour("$FF00FF"), 16711935);
    EXPECT_EQ(ReadColour("16711935"), 16711935);
    // This number lies above the signed 32-bit range and must keep its bit pattern to equal the
    // system colour.
    EXPECT_EQ(ReadColour("$8000000F"), clBtnFace);
}

TEST(AddCoordinates, WrapsInsteadOfOverflowing)
{
    EXPECT_EQ(AddCoordinates(10, 5), 15);
    // Signed overflow is undefined in C++, so the sum has to be formed in a way that wraps.
    EXPECT_EQ(AddCoordinates(INT32_MAX, 1), INT32_MIN);
    // The last two arguments are a width and a height: 10 + 30 = 40 gives the right edge, 20 + 40
    // = 60 the bottom.
    EXPECT_EQ(PlacedRect(10, 20, 30, 40), (TRect{10, 20, 40, 60}));
}

struct TLevelCase {
    const char* Name;
    bool IsLevel;
    // Compared only where IsLevel is true; in the other rows it is a filler.
    std::int32_t Level;
};

class LevelSections : public testing::TestWithParam<TLevelCase> {};

TEST_P(LevelSections, NumberReadAsAtoiReads)
{
    EXPECT_EQ(IsLevelSection(GetParam().Name), GetParam().IsLevel);
    if (GetParam().IsLevel) {
        EXPECT_EQ(SectionLevel(GetParam().Name), GetParam().Level);
    }
}

// The underscore is required, the case of the letters is not. Blanks before the number are
// skipped, reading stops at the first character that is no digit, no digits at all give 0, and a
// number too large is held at INT32_MAX.
INSTANTIATE_TEST_SUITE_P(Rules, LevelSections,
                         testing::Values(TLevelCase{"LEVEL_2", true, 2}, TLevelCase{"Level_3", true, 3},
                                         TLevelCase{"level_ 4", true, 4}, TLevelCase{"LEVEL_-1", true, -1},
                                         TLevelCase{"LEVEL_x", true, 0}, TLevelCase{"LEVEL_12abc", true, 12},
                                         TLevelCase{"LEVEL_99999999999", true, INT32_MAX},
                                         TLevelCase{"LEVEL2", false, 0}, TLevelCase{"LEVEL", false, 0},
                                         TLevelCase{"images", false, 0}));

struct TPathCase {
    const char* Path;
    bool Inside;
};

class SkinFilePaths : public testing::TestWithParam<TPathCase> {};

TEST_P(SkinFilePaths, StayInsideTheSkinFolder)
{
    EXPECT_EQ(IsSkinFilePath(GetParam().Path), GetParam().Inside);
}

// The first backslash ends the skin's folder, and behind it both kinds of slash separate parts. A
// part that is exactly ".." is refused even where the path would come back inside, while "..bmp"
// is an ordinary name. The folder itself may be "." or "..", but may hold no slash, and an empty
// part or a drive letter is refused.
INSTANTIATE_TEST_SUITE_P(
    Safety, SkinFilePaths,
    testing::Values(TPathCase{"default\\bg.bmp", true}, TPathCase{"default\\sounds\\pop.wav", true},
                    TPathCase{"default\\sounds/pop.wav", true}, TPathCase{"default\\..bmp", true},
                    TPathCase{"default\\..\\night\\bg.bmp", false}, TPathCase{"default\\sub\\..\\bg.bmp", false},
                    TPathCase{"default\\../x", false}, TPathCase{"default\\..", false},
                    TPathCase{"default\\/etc/passwd", false}, TPathCase{"default\\\\x", false},
                    TPathCase{"default\\C:\\x.bmp", false}, TPathCase{"..\\x.bmp", true},
                    TPathCase{".\\x.bmp", true}, TPathCase{"/tmp\\x.bmp", false}, TPathCase{"a/b\\x.bmp", false},
                    TPathCase{"bg.bmp", false}, TPathCase{"default\\", false}));

// The name with a NUL is built with its length of 8, because a string made from the bare literal
// would end after "de" and pass as a good name.
TEST(IsFolderName, OneNameInTheProgramsFolder)
{
    EXPECT_TRUE(IsFolderName("default"));
    EXPECT_TRUE(IsFolderName("my skin"));
    EXPECT_TRUE(IsFolderName("."));
    // A stored name with a control character, a NUL among them, names no folder.
    for (const std::string& name : {std::string(), std::string(".."), std::string("a/b"), std::string("a\\b"),
                                    std::string("/abs"), std::string("C:x"), std::string("de\0fault", 8),
                                    std::string("de\tfault"), std::string("de\nfault")})
        EXPECT_FALSE(IsFolderName(name)) << name;
}

// The list offers the parent folder, so the player may choose it; a base skin
// named by a downloaded description file still may not leave the folder.
TEST(IsSkinFolderName, IsAFolderNameOrTheParentTheListOffers)
{
    // The parent folder is the one name accepted here that IsFolderName refuses.
    for (const char* name : {"default", ".", ".."})
        EXPECT_TRUE(IsSkinFolderName(name)) << name;
    for (const char* name : {"", "../x", "a/b", "a\\b", "/abs", "C:x"})
        EXPECT_FALSE(IsSkinFolderName(name)) << name;
}

// Both LEVEL_3 sections come out together at the place of the first, LEVEL_x counts as level 0 and
// [images] is skipped. In Level_2 "move" and "MOVE" are the same key, so only the first is kept,
// whereas MOVE1 and MOVE2 are two keys of one kind. SOUND is no known kind but still yields an
// entry, with lkNone and no argument.
TEST(ReadLevelActions, EveryLevelSectionInFileOrderWithItsKinds)
{
    const IniFile description = IniFile::FromText("[LEVEL_3]\nMOVE1=Star,1,2\nReplace=Star,Moon\nSOUND=x\n"
                                                  "[images]\nStar=1,2\n"
                                                  "[Level_2]\nmove=Sun,5,6\nMOVE=Sun,7,8\n"
                                                  "[LEVEL_x]\nMOVE=Sun,0,0\n"
                                                  "[level_3]\nMOVE2=Star,9,9\n");
    const std::vector<TLevelAction> actions = ReadLevelActions(description);
    // Has to stop the test on a mismatch, since the loop below indexes the six expected entries by
    // the size of the result.
    ASSERT_EQ(actions.size(), 6u);
    const TLevelAction expected[] = {{3, lkMove, "Star,1,2"}, {3, lkReplace, "Star,Moon"}, {3, lkNone, ""},
                                     {3, lkMove, "Star,9,9"}, {2, lkMove, "Sun,5,6"}, {0, lkMove, "Sun,0,0"}};
    for (std::size_t index = 0; index < actions.size(); ++index) {
        EXPECT_EQ(actions[index].AtLevel, expected[index].AtLevel) << index;
        EXPECT_EQ(actions[index].Kind, expected[index].Kind) << index;
        EXPECT_EQ(actions[index].Argument, expected[index].Argument) << index;
    }
}

}
