#include "platform/FileSystem.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FileSystem, NamesWithEitherSeparatorAndInAnyCaseAreFound)
{
    const TempCurrentFolder folder;
    fs::create_directories("Skin/Sub");
    WriteText("Skin/Sub/Bg.BMP", "x");
    for (const char* name : {"Skin\\Sub\\Bg.BMP", "skin/sub/bg.bmp", "SKIN\\sub/BG.bmp"})
        EXPECT_TRUE(FileExists(name)) << name;
    EXPECT_TRUE(DirectoryExists("skin\\SUB"));
    EXPECT_FALSE(FileExists("skin\\sub"));
    EXPECT_FALSE(FileExists("skin\\sub\\other.bmp"));
}

TEST(FileSystem, WindowsNamesMeetTheDisksUtf8Names)
{
    const TempCurrentFolder folder;
    WriteText("B\xC3\xA4ume.bmp", "x");
    EXPECT_TRUE(FileExists("B\xE4ume.bmp"));
    EXPECT_EQ(ResolveFileName("B\xE4ume.bmp"), fs::path("B\xC3\xA4ume.bmp"));
    const std::vector<std::string> names = FindNames(".");
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B\xE4ume.bmp"}));
}

TEST(FileSystem, FindNamesListsDotsFirstThenVisibleNamesByByteValue)
{
    const TempCurrentFolder folder;
    for (const char* name : {"beta", "Alpha", ".hidden", "alpha"})
        fs::create_directories(name);
    EXPECT_EQ(FindNames("."), (std::vector<std::string>{".", "..", "Alpha", "alpha", "beta"}));
}

TEST(FileSystem, MoveFileMovesAndReportsFailure)
{
    const TempCurrentFolder folder;
    WriteText("from.dat", "x");
    EXPECT_TRUE(MoveFile("from.dat", "to.bkx"));
    EXPECT_TRUE(FileExists("to.bkx"));
    EXPECT_FALSE(FileExists("from.dat"));
    EXPECT_FALSE(MoveFile("from.dat", "again.bkx"));
}

}
