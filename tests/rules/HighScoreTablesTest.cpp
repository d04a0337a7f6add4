/*
 * Checks how high score tables go to and from their files, and the check value computed over a
 * row. The store tests compare raw bytes: a test puts a file in a temporary folder or fills the
 * record in memory, calls the store, then compares the file with the whole record. Failures are
 * provoked by folders standing where a file must go and by links in a circle. The link tests build
 * chains of symbolic links and expect a save to reach the file at the end while the links stay.
 */
#include "rules/CheckValue.h"
#include "rules/Exception.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"
#include "support/Entries.h"
#include "support/Raised.h"
#include "support/TempFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The multiplier 7 is odd, so the bytes run through all 256 values before repeating (3, 10, 17 and
// so on), and data shifted by a few bytes does not compare equal.
std::vector<char> Pattern(std::size_t size)
{
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // when the function returns.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HighScoreTablesTest : public testing::Test {
protected:
    // The record's memory as it stands, reserved bytes included, for comparing with a file byte by
    // byte.
    std::vector<char> RecordBytes() const
    {
        const char* first = reinterpret_cast<const char*>(&Tables);
        return {first, first + sizeof(THighScoreTables)};
    }

    // Fills the record with a non-zero byte, so that anything a read fails to overwrite or clear
    // shows up in the comparison.
    void Scribble() { std::memset(&Tables, 0xAB, sizeof(THighScoreTables)); }

    std::filesystem::path At(const char* name) const { return Folder.Path() / name; }

    TempFolder Folder;
    // Built from Folder's path, so it must stay declared after Folder.
    const TTableStore Store{Folder.Path()};
    THighScoreTables Tables{};
};

TEST_F(HighScoreTablesTest, FileNamesFollowTheColourCountInTheStoresFolder)
{
    EXPECT_EQ(TableFileName(3), "hi3.bkx");
    EXPECT_EQ(TableFileName(10), "hi10.bkx");
    EXPECT_EQ(Store.File(10), Folder.Path() / "hi10.bkx");
}

TEST_F(HighScoreTablesTest, AMissingFileReadsAsEmptyTables)
{
    Scribble();
    Store.Read(Tables, 5);
    EXPECT_EQ(RecordBytes(), std::vector<char>(sizeof(THighScoreTables), 0));
}

TEST_F(HighScoreTablesTest, AShortFileFillsTheStartAndLeavesTheRestEmpty)
{
    const std::vector<char> bytes = Pattern(1000);
    WriteBytes(At("hi6.bkx"), bytes);
    Scribble();
    Store.Read(Tables, 6);
    std::vector<char> expected = bytes;
    // The file gave 1000 of the record's 13248 bytes; the other 12248 must be zero, not the
    // scribbled 0xAB.
    expected.resize(sizeof(THighScoreTables), 0);
    EXPECT_EQ(RecordBytes(), expected);
}

TEST_F(HighScoreTablesTest, ALongFileGivesItsFirstBytesAndIsCutByTheNextWrite)
{
    const std::vector<char> bytes = Pattern(sizeof(THighScoreTables) + 77);
    WriteBytes(At("hi7.bkx"), bytes);
    Store.Read(Tables, 7);
    const std::vector<char> head(bytes.begin(), bytes.begin() + sizeof(THighScoreTables));
    EXPECT_EQ(RecordBytes(), head);
    Store.Write(Tables, 7);
    EXPECT_EQ(ReadBytes(At("hi7.bkx")), head);
}

TEST_F(HighScoreTablesTest, TheFileIsExactlyTheRecordReservedBytesIncluded)
{
    Scribble();
    Tables.Total[0].Score = 0x01020304;
    Store.Write(Tables, 4);
    const std::vector<char> file = ReadBytes(At("hi4.bkx"));
    ASSERT_EQ(file.size(), 13248u);
    EXPECT_EQ(file, RecordBytes());
    // The first Total row starts at byte 320 and its name takes 92 bytes, so the score lies at 412
    // to 415, lowest byte first: 0x04 at 412 and 0x01 at 415.
    EXPECT_EQ(file[320 + 92], 0x04);
    EXPECT_EQ(file[320 + 95], 0x01);
    EXPECT_FALSE(std::filesystem::exists(At("hi4.bkx.tmp")));
}

TEST_F(HighScoreTablesTest, ANameWithoutTerminatorEndsWithItsField)
{
    std::vector<char> bytes(sizeof(THighScoreTables), 0);
    // Fills the name to its last byte, with the score's 9 right behind it; text read past the
    // field would pick that byte up.
    std::memset(bytes.data() + 320, 'N', 92);
    bytes[320 + 92] = 9;
    WriteBytes(At("hi3.bkx"), bytes);
    Store.Read(Tables, 3);
    EXPECT_EQ(FieldText(Tables.Total[0].Name), std::string(92, 'N'));
    EXPECT_EQ(Tables.Total[0].Score, 9);
}

TEST_F(HighScoreTablesTest, FieldTextStopsAtTheTerminator)
{
    char field[8] = {'B', 'o', '\0', 'x', 'y', 'z', 'w', 'v'};
    EXPECT_EQ(FieldText(field), "Bo");
}

TEST_F(HighScoreTablesTest, AFailedWriteLeavesTheOldFileWholeAndTellsWhy)
{
    const std::vector<char> old = Pattern(sizeof(THighScoreTables));
    WriteBytes(At("hi5.bkx"), old);
    // A folder under the temporary file's name keeps that file from being opened, so the write
    // fails before it can touch the old table.
    std::filesystem::create_directory(At("hi5.bkx.tmp"));
    Scribble();
    const std::string message = RaisedMessage([&] { Store.Write(Tables, 5); });
    EXPECT_EQ(message.rfind("Failed to save highscores to hi5.bkx.\nReason: ", 0), 0u) << message;
    // The message must go on after the prefix, so an empty reason fails the test.
    EXPECT_GT(message.size(), std::string("Failed to save highscores to hi5.bkx.\nReason: ").size());
    EXPECT_EQ(ReadBytes(At("hi5.bkx")), old);
}

TEST_F(HighScoreTablesTest, AFailedRenameLeavesWhatStoodThereAndNoTemporary)
{
    // Here the temporary file can be written, but renaming it over a folder fails, so the store
    // has to remove it again.
    std::filesystem::create_directory(At("hi8.bkx"));
    WriteBytes(At("hi8.bkx/keep"), Pattern(10));
    EXPECT_THROW(Store.Write(Tables, 8), Exception);
    EXPECT_EQ(ReadBytes(At("hi8.bkx/keep")), Pattern(10));
    EXPECT_FALSE(std::filesystem::exists(At("hi8.bkx.tmp")));
}

// How the game's table file leads to the shared one, "shared/hi5.bkx" beside
// the game's folder: each link's text in turn, one starting with "/" taken
// from the test's folder.
struct TLinkCase {
    const char* Name;
    // At least one text, none empty: the fixture looks at each one's first character.
    std::vector<std::string> Links;
    bool TargetExists;
};

void PrintTo(const TLinkCase& link, std::ostream* out)
{
    *out << link.Name;
}

// Adds only the parameter interface, as the base fixture already derives from testing::Test.
class TableLink : public HighScoreTablesTest, public testing::WithParamInterface<TLinkCase> {
protected:
    TableLink()
    {
        std::filesystem::create_directories(Game);
        std::filesystem::create_directories(Target.parent_path());
        std::filesystem::create_directory_symlink("shared", Folder.Path() / "elsewhere");
        if (GetParam().TargetExists)
            WriteBytes(Target, Pattern(100));
        // Each round makes a link at this path and moves on to where it points. With
        // "hi5-shared.bkx" and "../shared/hi5.bkx", game/hi5.bkx leads to game/hi5-shared.bkx, and
        // that one to the shared table. An absolute link replaces the whole path when joined.
        std::filesystem::path from = Game / "hi5.bkx";
        for (const std::string& text : GetParam().Links) {
            const std::filesystem::path link = text.front() == '/' ? Folder.Path().string() + text : text;
            std::filesystem::create_symlink(link, from);
            from = from.parent_path() / link;
        }
    }

    const std::filesystem::path Game = Folder.Path() / "game";
    const std::filesystem::path Target = Folder.Path() / "shared" / "hi5.bkx";
};

// A folder stands in the place of a temporary file beside the link: a write
// that went there would fail.
TEST_P(TableLink, IsWrittenThroughToItsTargetAndStaysALink)
{
    std::filesystem::create_directory(Game / "hi5.bkx.tmp");
    const TTableStore store(Game);
    // Compares the folders, since the target may not exist yet, and by identity rather than text,
    // since one case gets there through the linked folder "elsewhere".
    EXPECT_TRUE(std::filesystem::equivalent(store.Target(5).parent_path(), Target.parent_path()));
    Scribble();
    store.Write(Tables, 5);
    EXPECT_TRUE(std::filesystem::is_symlink(Game / "hi5.bkx"));
    // The old target, where there was one, held only 100 bytes, so a match means the full record
    // replaced it.
    EXPECT_EQ(ReadBytes(Target), RecordBytes());
    EXPECT_FALSE(std::filesystem::exists(Target.string() + ".tmp"));
    THighScoreTables read{};
    store.Read(read, 5);
    EXPECT_EQ(std::memcmp(&read, &Tables, sizeof read), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, TableLink,
    testing::Values(TLinkCase{"Relative", {"../shared/hi5.bkx"}, true},
                    TLinkCase{"Absolute", {"/shared/hi5.bkx"}, true},
                    TLinkCase{"ToAFileNotYetThere", {"../shared/hi5.bkx"}, false},
                    TLinkCase{"ThroughALinkBesideIt", {"hi5-shared.bkx", "../shared/hi5.bkx"}, true},
                    TLinkCase{"ThroughALinkedFolder", {"../elsewhere/hi5.bkx"}, true}),
    [](const testing::TestParamInfo<TLinkCase>& info) { return info.param.Name; });

TEST_F(HighScoreTablesTest, LinksInACircleFailTheSaveAndStayAsTheyWere)
{
    std::filesystem::create_symlink("hi7-other.bkx", At("hi7.bkx"));
    std::filesystem::create_symlink("hi7.bkx", At("hi7-other.bkx"));
    const std::string message = RaisedMessage([&] { Store.Write(Tables, 7); });
    EXPECT_EQ(message, "Failed to save highscores to hi7.bkx.\nReason: Too many levels of symbolic links");
    // The link must still be a link: a save that renamed its temporary file over it would have
    // broken the circle and lost it.
    EXPECT_EQ(std::filesystem::read_symlink(At("hi7.bkx")), "hi7-other.bkx");
}

struct TCheckCase {
    TCheckFields Fields;
    std::int32_t Expected;
};

// Worked by hand from the written-down rule, so that a server can check its own.
TEST(CheckValueTest, KnownValues)
{
    const TCheckCase cases[] = {
        {{1234, 2, 5, 1999, 5, 31, 14, 5, 5}, -112916517},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, -924483073},
        {{-7, 1, 0, 2000, 1, 3, 9, 5, 10}, 1735866753},
    };
    for (const TCheckCase& c : cases)
        EXPECT_EQ(CheckValue(c.Fields), c.Expected) << c.Fields.Score;
}

TEST(CheckValueTest, EveryCoveredFieldCounts)
{
    const TCheckFields base{1234, 2, 5, 1999, 5, 31, 14, 5, 5};
    // Listed by hand: a field added to TCheckFields is not tested until it is added here too.
    std::int32_t TCheckFields::*const members[] = {
        &TCheckFields::Score, &TCheckFields::Level, &TCheckFields::NameLength, &TCheckFields::Year,
        &TCheckFields::Month, &TCheckFields::Day,   &TCheckFields::Hour,       &TCheckFields::Minute,
        &TCheckFields::ColourCount};
    for (auto member : members) {
        // A fresh copy each round, so exactly one field differs from the base.
        TCheckFields changed = base;
        changed.*member += 1;
        EXPECT_NE(CheckValue(changed), CheckValue(base));
    }
}

TEST(CheckValueTest, TakenFromARowWithItsStoredNameLength)
{
    THighScoreEntry entry = SampleEntry("Bo Ek");
    // Leaves the terminator at index 5 and puts junk in bytes 6 to 25. The name length must still
    // come out as 5, which gives the same value as the first known case.
    std::memset(entry.Name + 6, 'x', 20);
    EXPECT_EQ(CheckValue(CheckFieldsOf(entry, 5)), -112916517);
}

}
