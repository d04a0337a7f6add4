#include "platform/AnsiText.h"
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

// Names outside Windows-1252 (Japanese, or bytes that are no UTF-8 at all)
// are found and listed as the disk holds them.
TEST(FileSystem, NamesAreTheDisksOwnBytes)
{
    const TempCurrentFolder folder;
    const std::string japanese = "\xE5\xA4\x9C\xE7\xA9\xBA"; // "night sky"
    const std::string german = "B\xC3\xA4ume";
    const std::string raw = "raw\x81\xFE";
    for (const std::string& name : {japanese, german, raw})
        fs::create_directories(name);
    WriteText(japanese + "/Bg.bmp", "x");
    EXPECT_TRUE(FileExists(japanese + "\\bg.bmp"));
    EXPECT_EQ(ResolveFileName(japanese + "\\bg.bmp"), fs::path(japanese + "/Bg.bmp"));
    EXPECT_TRUE(DirectoryExists(raw));
    EXPECT_EQ(FindNames("."), (std::vector<std::string>{".", "..", german, raw, japanese}));
}

TEST(DiskNameText, IsWhatAWindows1252MessageCanHoldOfAName)
{
    EXPECT_EQ(DiskNameText("B\xC3\xA4ume"), "B\xE4ume");
    EXPECT_EQ(DiskNameText("\xE5\xA4\x9C\\bg.bmp"), "?\\bg.bmp");
    EXPECT_EQ(ToDiskName(FromDiskName("\xE5\xA4\x9C\xE7\xA9\xBA")), "\xE5\xA4\x9C\xE7\xA9\xBA");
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
