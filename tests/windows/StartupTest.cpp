/*
 * Checks that high-score tables are renamed from .dat to .bkx. Each test writes small text files
 * into a temporary current folder, moves them, then looks at which names and contents are left.
 */
#include "mainwindow/newMain.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MoveOldHighScoreFiles, MovesDatToBkx)
{
    const TempCurrentFolder folder;
    WriteText("hi5.dat", "old table");
    MoveOldHighScoreFiles(std::filesystem::current_path());
    EXPECT_FALSE(fs::exists("hi5.dat"));
    EXPECT_EQ(Contents("hi5.bkx"), "old table");
}

TEST(MoveOldHighScoreFiles, NeverOverwritesAnExistingBkx)
{
    const TempCurrentFolder folder;
    WriteText("hi5.dat", "old table");
    // The two texts differ, so the checks show that neither file was replaced and that the old one
    // stays where it was.
    WriteText("hi5.bkx", "new table");
    MoveOldHighScoreFiles(std::filesystem::current_path());
    EXPECT_EQ(Contents("hi5.dat"), "old table");
    EXPECT_EQ(Contents("hi5.bkx"), "new table");
}

TEST(MoveOldHighScoreFiles, OnlyColourCountsThreeToTen)
{
    const TempCurrentFolder folder;
    // 3 and 10 are the ends of the accepted range, 2 and 11 its nearest neighbours outside. Each
    // file holds its own name, so a table moved to another number would show.
    for (const char* name : {"hi2.dat", "hi3.dat", "hi10.dat", "hi11.dat"})
        WriteText(name, name);
    MoveOldHighScoreFiles(std::filesystem::current_path());
    EXPECT_TRUE(fs::exists("hi2.dat"));
    EXPECT_TRUE(fs::exists("hi11.dat"));
    EXPECT_FALSE(fs::exists("hi2.bkx"));
    EXPECT_FALSE(fs::exists("hi11.bkx"));
    EXPECT_EQ(Contents("hi3.bkx"), "hi3.dat");
    EXPECT_EQ(Contents("hi10.bkx"), "hi10.dat");
}

}
