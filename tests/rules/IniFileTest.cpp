/*
 * Checks how settings text is parsed and how its values become numbers and lists. Text goes into
 * an IniFile, from a string or from a file on disk, and comes back as KEY=value lines in file
 * order, which the tests compare whole. StrToInt and CommaText are then tested on their own with
 * tables of cases. Errors are checked mostly by their exact message, caught through RaisedMessage.
 */
#include "rules/CommaText.h"
#include "rules/Exception.h"
#include "rules/IniFile.h"
#include "rules/StrToInt.h"
#include "support/Files.h"
#include "support/Raised.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

Texts Section(const std::string& text, const std::string& section)
{
    return IniFile::FromText(text).ReadSectionValues(section);
}

TEST(IniFile, ValuesLoseSurroundingBlanksAndOnePairOfQuotes)
{
    // One pair of quotes goes, single or double, and only when both ends have it: CYCLE keeps its
    // inner pair and NEWGAME keeps its lone opening quote. The carriage return after pop.wav goes
    // with the blanks.
    const std::string text = "[audio]\n"
                             "  REMOVE =  pop.wav  \r\n"
                             "LEVEL=\"level up.wav\"\n"
                             "CYCLE=\"\"twice\"\"\n"
                             "QUITGAME='bye.wav'\n"
                             "NEWGAME=\"half.wav\n";
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Section(text, "audio"),
              (Texts{"REMOVE=pop.wav", "LEVEL=level up.wav", "CYCLE=\"twice\"", "QUITGAME=bye.wav",
                     "NEWGAME=\"half.wav"}));
}

TEST(IniFile, EmptyValuesAreLeftOut)
{
    // A value is judged after trimming, so LEVEL with its two blanks counts as empty too. A line
    // without an equals sign yields no entry.
    EXPECT_EQ(Section("[audio]\nREMOVE=\nLEVEL=  \nCYCLE=\"\"\nNEWGAME=new.wav\nNoEquals\n", "audio"),
              Texts{"NEWGAME=new.wav"});
}

TEST(IniFile, RepeatedKeyKeptOnceAtItsFirstPlaceWithItsFirstValue)
{
    // Keys match in any case, so the fourth and fifth lines repeat MOVE: they neither add an entry
    // nor change its value.
    EXPECT_EQ(Section("[L]\nMOVE=a,1,2\nREPLACE=b,c\nmove=a,3,4\nMove=a,5,6\n", "L"),
              (Texts{"MOVE=a,1,2", "REPLACE=b,c"}));
    // The first of them decides even when its value is empty.
    EXPECT_EQ(Section("[L]\nMOVE=\nMOVE=a,1,2\n", "L"), Texts{});
}

TEST(IniFile, SectionsMatchInAnyCaseAndARepeatedSectionGoesOn)
{
    const IniFile file = IniFile::FromText("[Squares]\nSQUARES=5\n[images]\nA=1,2\n[SQUARES]\nOFFSET=3,4\n");
    EXPECT_EQ(file.ReadSectionValues("squares"), (Texts{"SQUARES=5", "OFFSET=3,4"}));
    EXPECT_EQ(file.ReadSectionValues("IMAGES"), Texts{"A=1,2"});
    EXPECT_EQ(file.ReadSections(), (Texts{"Squares", "images"}));
}

TEST(IniFile, AKeysLineIsThatOfItsFirstEntryInAnyCase)
{
    // Lines count from 1, blank ones included: [L] is 1, MOVE= is 2, the blank is 3, and REPLACE
    // under the reopened [l] is 8. An entry with an empty value still has a line, though
    // ReadSectionValues leaves it out. The answer is 0 for a key of another section and for a
    // missing section.
    const IniFile file = IniFile::FromText("[L]\nMOVE=\n\nmove=a,1,2\n[images]\nA=1\n[l]\nREPLACE=b,c\n");
    EXPECT_EQ(file.LineOf("l", "Move"), 2);
    EXPECT_EQ(file.LineOf("L", "replace"), 8) << "the section went on";
    EXPECT_EQ(file.LineOf("L", "A"), 0);
    EXPECT_EQ(file.LineOf("audio", "MOVE"), 0);
}

TEST(IniFile, SectionNamesInFileOrder)
{
    // Sections without entries are listed too, and blanks inside the brackets are trimmed from the
    // name.
    const IniFile file = IniFile::FromText("[squares]\n[LEVEL_3]\nMOVE=a,1,2\n[ level_1 ]\n[images]\n");
    EXPECT_EQ(file.ReadSections(), (Texts{"squares", "LEVEL_3", "level_1", "images"}));
    EXPECT_EQ(file.ReadSectionValues("Level_3"), Texts{"MOVE=a,1,2"});
}

TEST(IniFile, CommentsLinesBeforeAnySectionAndAByteOrderMarkAreSkipped)
{
    // The literal is split after the mark because a hex escape swallows any hex digits that
    // follow, and the A of A=1 is one.
    const IniFile file = IniFile::FromText("\xEF\xBB\xBF" "A=1\n[images]\n; GRID=1,2\n  ;B=3\nC=4\n");
    EXPECT_EQ(file.ReadSections(), Texts{"images"});
    EXPECT_EQ(file.ReadSectionValues("images"), Texts{"C=4"});
}

TEST(IniFile, AMissingSectionOrFileReadsEmpty)
{
    const TempFolder folder;
    // Nothing was written to the folder, so this also shows that constructing from a missing file
    // does not throw.
    const IniFile missing(folder.Path() / "blokkari.ini");
    EXPECT_TRUE(missing.ReadSections().empty());
    EXPECT_TRUE(missing.ReadSectionValues("squares").empty());
    EXPECT_TRUE(Section("[images]\nA=1\n", "audio").empty());
}

TEST(IniFile, ReadsARealFile)
{
    const TempFolder folder;
    WriteText(folder.Path() / "blokkari.ini", "[squares]\r\nSQUARES=5\r\nBASE=default\r\n");
    EXPECT_EQ(IniFile(folder.Path() / "blokkari.ini").ReadSectionValues("squares"),
              (Texts{"SQUARES=5", "BASE=default"}));
}

struct TIntegerCase {
    const char* Text;
    std::int32_t Value;
};

class StrToIntReads : public testing::TestWithParam<TIntegerCase> {};

TEST_P(StrToIntReads, TheValue)
{
    EXPECT_EQ(StrToInt(GetParam().Text), GetParam().Value);
}

// Hex digits may fill all 32 bits and wrap into the sign: $8000000F is 2147483663, and less 2^32
// that is -2147483633. Decimal numbers do not wrap and must fit the int32 range.
INSTANTIATE_TEST_SUITE_P(Forms, StrToIntReads,
                         testing::Values(TIntegerCase{"0", 0}, TIntegerCase{"42", 42}, TIntegerCase{"-17", -17},
                                         TIntegerCase{"+8", 8}, TIntegerCase{"   12", 12},
                                         TIntegerCase{"$FF00FF", 16711935}, TIntegerCase{"0xff00ff", 16711935},
                                         TIntegerCase{"0X10", 16}, TIntegerCase{"$8000000F", -2147483633},
                                         TIntegerCase{"$FFFFFFFF", -1}, TIntegerCase{"-$10", -16},
                                         TIntegerCase{"2147483647", 2147483647},
                                         TIntegerCase{"-2147483648", INT32_MIN}, TIntegerCase{"007", 7}));

class StrToIntRefuses : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRefuses, WithTheLibrarysMessage)
{
    const std::string text = GetParam();
    EXPECT_EQ(RaisedMessage([&] { StrToInt(text); }), "'" + text + "' is not a valid integer value");
}

// Leading spaces are accepted, but a trailing space, a leading tab and a blank after the sign are
// not. $1FFFFFFFF needs 33 bits, and the two long decimals lie one beyond either end of the range.
INSTANTIATE_TEST_SUITE_P(Forms, StrToIntRefuses,
                         testing::Values("", "   ", "12 ", "1,2", "abc", "$", "0x", "--1", "- 1", "$1FFFFFFFF",
                                         "2147483648", "-2147483649", "1e3", "12a", "\t5"));

TEST(ListIndexError, NamesTheIndex)
{
    EXPECT_EQ(ListIndexError(3).Message(), "List index out of bounds (3)");
}

// Text is a std::string rather than a char pointer so that a case can carry a NUL byte inside it.
struct TCommaCase {
    std::string Text;
    std::vector<std::string> Items;
};

class CommaTextSplits : public testing::TestWithParam<TCommaCase> {};

TEST_P(CommaTextSplits, IntoItsItems)
{
    const CommaText list(GetParam().Text);
    std::vector<std::string> items;
    for (int index = 0; index < list.Count(); ++index)
        items.push_back(list.Item(index));
    EXPECT_EQ(items, GetParam().Items);
}

// Blanks separate items as commas do, unless quotes hold them together. A leading or doubled comma
// gives an empty item, a trailing one gives none. Inside quotes a doubled quote stands for one; an
// unclosed quote runs to the end, and text right after a closing quote starts a new item. A NUL
// ends the list.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommaTextSplits,
    testing::Values(TCommaCase{"", {}}, TCommaCase{"   ", {}}, TCommaCase{"12, 8", {"12", "8"}},
                    TCommaCase{" a , b ,c ", {"a", "b", "c"}}, TCommaCase{"Times New Roman,Arial", {"Times", "New", "Roman", "Arial"}},
                    TCommaCase{"\"Times New Roman\",Arial", {"Times New Roman", "Arial"}},
                    TCommaCase{"a,,b", {"a", "", "b"}}, TCommaCase{"a,", {"a"}}, TCommaCase{",a", {"", "a"}},
                    TCommaCase{"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}}, TCommaCase{"\"open, end", {"open, end"}},
                    TCommaCase{"\"a\"b", {"a", "b"}}, TCommaCase{std::string("a\0,b", 4), {"a"}}));

TEST(CommaText, ItemsPastTheEndRaiseTheIndexError)
{
    // Three items make 0 to 2 the valid indexes, so 3 is the first one past the end.
    const CommaText list("5,6,7");
    EXPECT_EQ(list.Integer(2), 7);
    EXPECT_EQ(RaisedMessage([&] { list.Item(3); }), "List index out of bounds (3)");
    EXPECT_THROW(list.Item(-1), Exception);
}

TEST(CommaText, IntegersOfItemsRaiseTheConversionError)
{
    // The list itself splits without error. The error comes when item 1 is converted, and its
    // message quotes that item, not the whole list.
    const CommaText list("5,x");
    EXPECT_EQ(RaisedMessage([&] { list.Integer(1); }), "'x' is not a valid integer value");
}

}
