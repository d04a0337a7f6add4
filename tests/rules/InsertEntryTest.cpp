/*
 * Checks how the scores of a game enter the high score tables and reach the disk. The fixture
 * holds a store in a temporary folder and one record of four tables in memory. InsertEntry changes
 * a single table in memory, while SaveResult offers four scores, for Total, Level1, Level2 and
 * Level3 in that order, and writes the file only if one of them enters. The tests prepare rows,
 * call one of the two, and compare scores, names or raw bytes, since the file is a byte image of
 * the record.
 */
#include "rules/CheckValue.h"
#include "rules/Data.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // The braces select the iterator-range constructor, as stream iterators do not convert to
    // char. A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Covers the whole table, so an expected list must name the unused rows too: 4 numbers for a level
// table, 20 for Total.
std::vector<int> Scores(std::span<const THighScoreEntry> table)
{
    std::vector<int> scores;
    for (const THighScoreEntry& row : table)
        scores.push_back(row.Score);
    return scores;
}

std::vector<std::string> Names(std::span<const THighScoreEntry> table)
{
    std::vector<std::string> names;
    for (const THighScoreEntry& row : table)
        names.push_back(FieldText(row.Name));
    return names;
}

// Fills rows from the top and leaves the rows below as they were. Only Score and Name change; the
// check value is not updated. The list must not be longer than the table, as the index is not
// checked.
void SetRows(std::span<THighScoreEntry> table, const std::vector<int>& scores)
{
    for (std::size_t i = 0; i < scores.size(); ++i) {
        table[i].Score = scores[i];
        const std::string name = "row" + std::to_string(i);
        std::strcpy(table[i].Name, name.c_str());
    }
}

class InsertEntryTest : public testing::Test {
protected:
    // Runs once the members below are built. No table file exists yet, so the tests start from
    // scores of 0.
    InsertEntryTest() { Store.Read(Tables, 5); }

    static constexpr TLocalTime Now{2000, 1, 3, 9, 5, 7};
    TempFolder Folder;
    // Must stay declared after Folder, whose path it is built from: members are initialised in
    // declaration order.
    const TTableStore Store{Folder.Path()};
    THighScoreTables Tables{};
};

TEST_F(InsertEntryTest, IntoAnEmptyTableAScoreAboveZeroTakesRowOne)
{
    InsertEntry(Tables.Level1, 10, 1, 5, "Ann", "ann@x", Now);
    EXPECT_EQ(Scores(Tables.Level1), (std::vector<int>{10, 0, 0, 0}));
    EXPECT_EQ(FieldText(Tables.Level1[0].Name), "Ann");
    EXPECT_EQ(FieldText(Tables.Level1[0].Email), "ann@x");
}

TEST_F(InsertEntryTest, AZeroScoreNeverEntersAnEmptyTableAndNothingIsWritten)
{
    EXPECT_FALSE(InsertEntry(Tables.Total, 0, 1, 5, "Ann", "", Now));
    EXPECT_EQ(Scores(Tables.Total), std::vector<int>(20, 0));
    // With no table changed, SaveResult must not even create the file.
    SaveResult(Store, Tables, {0, 0, 0, 0}, 1, 5, "Ann", "", Now);
    EXPECT_EQ(Scores(Tables.Total), std::vector<int>(20, 0));
    EXPECT_FALSE(std::filesystem::exists(Store.File(5)));
}

TEST_F(InsertEntryTest, AnEqualScoreGoesBelowTheLastEqualOne)
{
    // Rows 1 and 2 equal the new 30, so the first strictly lower row is row 3. The new entry lands
    // there and the 10 drops out.
    SetRows(Tables.Level2, {50, 30, 30, 10});
    InsertEntry(Tables.Level2, 30, 2, 5, "new", "", Now);
    EXPECT_EQ(Scores(Tables.Level2), (std::vector<int>{50, 30, 30, 30}));
    EXPECT_EQ(Names(Tables.Level2), (std::vector<std::string>{"row0", "row1", "row2", "new"}));
}

TEST_F(InsertEntryTest, EqualToTheLastRowOfAFullTableDoesNotEnterNorWrite)
{
    SetRows(Tables.Level3, {50, 40, 30, 20});
    // The copy lets memcmp show that no byte of the record changed, names and reserved fields
    // included.
    const THighScoreTables before = Tables;
    EXPECT_FALSE(InsertEntry(Tables.Level3, 20, 3, 5, "new", "", Now));
    SaveResult(Store, Tables, {0, 0, 0, 20}, 3, 5, "new", "", Now);
    EXPECT_EQ(std::memcmp(&before, &Tables, sizeof before), 0);
    EXPECT_FALSE(std::filesystem::exists(Store.File(5)));
}

TEST_F(InsertEntryTest, EnteringAtRowOneMovesEveryRowDownAndDropsTheLast)
{
    SetRows(Tables.Level1, {50, 40, 30, 20});
    // The 4 is only the level stored in the row. The table is chosen by the span passed, not by
    // this number.
    InsertEntry(Tables.Level1, 99, 4, 5, "top", "", Now);
    EXPECT_EQ(Scores(Tables.Level1), (std::vector<int>{99, 50, 40, 30}));
    EXPECT_EQ(Names(Tables.Level1), (std::vector<std::string>{"top", "row0", "row1", "row2"}));
}

TEST_F(InsertEntryTest, RowsOutOfOrderAreNotSortedTheFirstLowerOneIsTaken)
{
    // 20 already beats the 10 in row 0, so the search stops there. The rows below move down in the
    // order they had, and the 70 drops out.
    SetRows(Tables.Level1, {10, 90, 80, 70});
    InsertEntry(Tables.Level1, 20, 1, 5, "new", "", Now);
    EXPECT_EQ(Scores(Tables.Level1), (std::vector<int>{20, 10, 90, 80}));
}

struct TTextCase {
    std::string Given;
    std::string StoredName;
    std::string StoredEmail;
};

TEST_F(InsertEntryTest, NamesAreCutTo89AndAddressesTo129Characters)
{
    const TTextCase cases[] = {
        {std::string(100, 'n'), std::string(89, 'n'), std::string(100, 'n')},
        {std::string(89, 'n'), std::string(89, 'n'), std::string(89, 'n')},
        {std::string(200, 'e'), std::string(89, 'e'), std::string(129, 'e')},
        {"", "", ""},
    };
    for (const TTextCase& c : cases) {
        // Without the reset the second 5 would go below the equal first one, and row 0 would still
        // hold the earlier text.
        Tables = {};
        InsertEntry(Tables.Total, 5, 1, 5, c.Given, c.Given, Now);
        EXPECT_EQ(FieldText(Tables.Total[0].Name), c.StoredName);
        EXPECT_EQ(FieldText(Tables.Total[0].Email), c.StoredEmail);
    }
}

TEST_F(InsertEntryTest, TheRowIsFilledFromTheClockAndItsOwnValues)
{
    InsertEntry(Tables.Total, 1234, 2, 5, "Bo Ek", "none", Now);
    const THighScoreEntry& row = Tables.Total[0];
    EXPECT_EQ(row.Level, 2);
    EXPECT_EQ((std::vector<int>{row.Year, row.Month, row.Day, row.Hour, row.Minute, row.Second}),
              (std::vector<int>{2000, 1, 3, 9, 5, 7}));
    EXPECT_EQ(row.Reserved1, 0);
    EXPECT_EQ(row.Tag[0], '?');
    EXPECT_EQ(row.Tag[1], '\0');
    // The check value takes in the number 5 along with the row, so the same row checked under 6
    // must give another value.
    EXPECT_EQ(row.CheckValue, CheckValue(CheckFieldsOf(row, 5)));
    EXPECT_NE(row.CheckValue, CheckValue(CheckFieldsOf(row, 6)));
}

TEST_F(InsertEntryTest, ReservedBytesAndBytesAfterTheTerminatorsStay)
{
    THighScoreEntry& row = Tables.Total[0];
    std::memset(&row, 0x5A, sizeof row);
    // Left at 0x5A bytes, the score would be a large number that 100 could not beat. With 1 the
    // new entry takes row 0, and the old row moves to row 1.
    row.Score = 1;
    InsertEntry(Tables.Total, 100, 1, 5, "Al", "a@b", Now);
    EXPECT_EQ(FieldText(row.Name), "Al");
    // "Al" and its terminator fill bytes 0 to 2, and "a@b" with its own fills 0 to 3, so Name[3]
    // and Email[4] are the first bytes left alone.
    EXPECT_EQ(row.Name[3], 0x5A);
    EXPECT_EQ(row.Email[4], 0x5A);
    EXPECT_EQ(row.Reserved2[0], 0x5A);
    EXPECT_EQ(row.Reserved3[145], 0x5A);
    EXPECT_EQ(Tables.Total[1].Score, 1);
}

TEST_F(InsertEntryTest, TheWholeFileIsRewrittenToItsExactSize)
{
    // The temporary stream closes at the end of this statement, so the 20000 bytes are written
    // before Read opens the file. They are more than a record holds, so a rewrite that did not cut
    // the file would leave a tail.
    std::ofstream(Store.File(5), std::ios::binary) << std::string(20000, 'x');
    Store.Read(Tables, 5);
    // Four zero rows let the 7 in, whatever Read made of the long file.
    SetRows(Tables.Level2, {0, 0, 0, 0});
    SaveResult(Store, Tables, {0, 0, 7, 0}, 2, 5, "L2", "", Now);
    const std::vector<char> file = ReadBytes(Store.File(5));
    // Must stop on a wrong size, because the comparison below reads as many bytes from the record
    // as the file has.
    ASSERT_EQ(file.size(), 13248u);
    const char* record = reinterpret_cast<const char*>(&Tables);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), record));
}

TEST_F(InsertEntryTest, ALevelTwoEntryKeepsTheOtherTablesByteForByte)
{
    SetRows(Tables.Total, {900, 800, 700});
    SetRows(Tables.Level1, {90, 80});
    SetRows(Tables.Level3, {70});
    std::memset(Tables.Reserved, 0x11, sizeof Tables.Reserved);
    Store.Write(Tables, 5);
    const std::vector<char> before = ReadBytes(Store.File(5));

    Store.Read(Tables, 5);
    SaveResult(Store, Tables, {0, 0, 33, 0}, 2, 5, "L2", "", Now);
    const std::vector<char> after = ReadBytes(Store.File(5));
    ASSERT_EQ(after.size(), before.size());
    // The file is cut at the offsets of Level2 and Level3. The bytes before and after that stretch
    // must match, and the stretch itself must differ, or the test would pass with nothing written.
    const std::size_t level2 = offsetof(THighScoreTables, Level2);
    const std::size_t level3 = offsetof(THighScoreTables, Level3);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + level2, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + level3, before.end(), after.begin() + level3));
    EXPECT_FALSE(std::equal(before.begin() + level2, before.begin() + level3, after.begin() + level2));
}

TEST_F(InsertEntryTest, AResultEntersEveryTableItBeatsAndTheFileIsWrittenOnce)
{
    SetRows(Tables.Level1, {50, 40, 30, 20});
    // 100 takes row 0 of Total, 45 goes between 50 and 40 in Level1 and pushes out the 20, and the
    // two zeros enter nothing.
    SaveResult(Store, Tables, {100, 45, 0, 0}, 2, 5, "Cy", "c@d", Now);
    EXPECT_EQ(Scores(Tables.Total)[0], 100);
    EXPECT_EQ(Scores(Tables.Level1), (std::vector<int>{50, 45, 40, 30}));
    EXPECT_EQ(FieldText(Tables.Level1[1].Name), "Cy");
    EXPECT_EQ(Scores(Tables.Level2), (std::vector<int>{0, 0, 0, 0}));
    THighScoreTables stored{};
    Store.Read(stored, 5);
    EXPECT_EQ(std::memcmp(&stored, &Tables, sizeof stored), 0);
    // No temporary file may remain beside the table file once the save has returned.
    EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "hi5.bkx.tmp"));
}

TEST_F(InsertEntryTest, EntrySlotIsTheFirstStrictlyLowerRow)
{
    // 60 beats row 0. 40 passes both rows equal to it and stops at the 10 in row 3. 10 only equals
    // the last row, and -1 means there is no slot.
    SetRows(Tables.Level1, {50, 40, 40, 10});
    EXPECT_EQ(EntrySlot(Tables.Level1, 60), 0);
    EXPECT_EQ(EntrySlot(Tables.Level1, 40), 3);
    EXPECT_EQ(EntrySlot(Tables.Level1, 10), -1);
}

}
