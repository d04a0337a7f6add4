#include "rules/CheckValue.h"
#include "rules/Exception.h"
#include "rules/HighScoreTables.h"
#include "support/Entries.h"
#include "support/Raised.h"
#include "support/TempFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> Pattern(std::size_t size)
{
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HighScoreTablesTest : public testing::Test {
protected:
    std::vector<char> RecordBytes() const
    {
        const char* first = reinterpret_cast<const char*>(&Tables);
        return {first, first + sizeof(THighScoreTables)};
    }

    void Scribble() { std::memset(&Tables, 0xAB, sizeof(THighScoreTables)); }

    TempCurrentFolder Folder;
    THighScoreTables Tables{};
};

TEST_F(HighScoreTablesTest, FileNamesFollowTheColourCount)
{
    EXPECT_EQ(TableFileName(3), "hi3.bkx");
    EXPECT_EQ(TableFileName(10), "hi10.bkx");
}

TEST_F(HighScoreTablesTest, AMissingFileReadsAsEmptyTables)
{
    Scribble();
    ReadTables(Tables, 5);
    EXPECT_EQ(RecordBytes(), std::vector<char>(sizeof(THighScoreTables), 0));
}

TEST_F(HighScoreTablesTest, AShortFileFillsTheStartAndLeavesTheRestEmpty)
{
    const std::vector<char> bytes = Pattern(1000);
    WriteBytes("hi6.bkx", bytes);
    Scribble();
    ReadTables(Tables, 6);
    std::vector<char> expected = bytes;
    expected.resize(sizeof(THighScoreTables), 0);
    EXPECT_EQ(RecordBytes(), expected);
}

TEST_F(HighScoreTablesTest, ALongFileGivesItsFirstBytesAndIsCutByTheNextWrite)
{
    const std::vector<char> bytes = Pattern(sizeof(THighScoreTables) + 77);
    WriteBytes("hi7.bkx", bytes);
    ReadTables(Tables, 7);
    const std::vector<char> head(bytes.begin(), bytes.begin() + sizeof(THighScoreTables));
    EXPECT_EQ(RecordBytes(), head);
    WriteTables(Tables, 7);
    EXPECT_EQ(ReadBytes("hi7.bkx"), head);
}

TEST_F(HighScoreTablesTest, TheFileIsExactlyTheRecordReservedBytesIncluded)
{
    Scribble();
    Tables.Total[0].Score = 0x01020304;
    WriteTables(Tables, 4);
    const std::vector<char> file = ReadBytes("hi4.bkx");
    ASSERT_EQ(file.size(), 13248u);
    EXPECT_EQ(file, RecordBytes());
    EXPECT_EQ(file[320 + 92], 0x04);
    EXPECT_EQ(file[320 + 95], 0x01);
    EXPECT_FALSE(std::filesystem::exists("hi4.bkx.tmp"));
}

TEST_F(HighScoreTablesTest, ANameWithoutTerminatorEndsWithItsField)
{
    std::vector<char> bytes(sizeof(THighScoreTables), 0);
    std::memset(bytes.data() + 320, 'N', 92);
    bytes[320 + 92] = 9;
    WriteBytes("hi3.bkx", bytes);
    ReadTables(Tables, 3);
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
    WriteBytes("hi5.bkx", old);
    std::filesystem::create_directory("hi5.bkx.tmp");
    Scribble();
    const std::string message = RaisedMessage([&] { WriteTables(Tables, 5); });
    EXPECT_EQ(message.rfind("Failed to save highscores to hi5.bkx.\nReason: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Failed to save highscores to hi5.bkx.\nReason: ").size());
    EXPECT_EQ(ReadBytes("hi5.bkx"), old);
}

TEST_F(HighScoreTablesTest, AFailedRenameLeavesWhatStoodThereAndNoTemporary)
{
    std::filesystem::create_directory("hi8.bkx");
    WriteBytes("hi8.bkx/keep", Pattern(10));
    EXPECT_THROW(WriteTables(Tables, 8), Exception);
    EXPECT_EQ(ReadBytes("hi8.bkx/keep"), Pattern(10));
    EXPECT_FALSE(std::filesystem::exists("hi8.bkx.tmp"));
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
    std::int32_t TCheckFields::*const members[] = {
        &TCheckFields::Score, &TCheckFields::Level, &TCheckFields::NameLength, &TCheckFields::Year,
        &TCheckFields::Month, &TCheckFields::Day,   &TCheckFields::Hour,       &TCheckFields::Minute,
        &TCheckFields::ColourCount};
    for (auto member : members) {
        TCheckFields changed = base;
        changed.*member += 1;
        EXPECT_NE(CheckValue(changed), CheckValue(base));
    }
}

TEST(CheckValueTest, TakenFromARowWithItsStoredNameLength)
{
    THighScoreEntry entry = SampleEntry("Bo Ek");
    std::memset(entry.Name + 6, 'x', 20);
    EXPECT_EQ(CheckValue(CheckFieldsOf(entry, 5)), -112916517);
}

}
