/*
 * Checks a folder handle that finds names whatever their case and slashes, and keeps what it opens
 * as files beneath itself. Find turns a name into its spelling on disk, and OpenFile takes that
 * spelling with a size limit. The fixture builds its tree afresh for each test and runs it with
 * both ways of resolving a path, so the two must agree. The other tests use the default way and
 * cover spelling, listing order, linked folders and moves. What cannot be found or opened is
 * expected as an empty optional, not an exception.
 */
#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "support/Files.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a name beneath the folder reads as: its text, or none when it is missing.
std::optional<std::string> Text(const TFolder& folder, const std::string& name)
{
    // A refusal by Find, OpenFile or ReadAll ends in the same empty result, so a test using this
    // helper cannot tell which of them refused.
    const std::optional<std::string> diskName = folder.Find(name);
    const std::optional<TFile> file = diskName ? folder.OpenFile(*diskName, 1000) : std::nullopt;
    const std::optional<std::vector<char>> bytes = file ? file->ReadAll() : std::nullopt;
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// A folder of every kind of entry a downloaded skin may hold, beside a file
// outside it.
class BeneathTheFolder : public testing::TestWithParam<TBeneath> {
protected:
    BeneathTheFolder()
    {
        // The directories come first because the files are written into them. The links need no
        // such order, as a link can be made before its target exists.
        fs::create_directories(Skin / "Sub");
        fs::create_directories(FGame.Path() / "outside");
        WriteText(Skin / "Sub" / "Bg.BMP", "inside");
        WriteText(FGame.Path() / "outside" / "bg.bmp", "outside");
        // A relative target is resolved from the directory that holds the link, so "../outside"
        // leads from the skin folder to its sibling.
        fs::create_symlink("Sub/Bg.BMP", Skin / "inner");
        fs::create_symlink("Sub", Skin / "folder");
        // This target contains ".." but never climbs above the skin folder, so refusing all ".."
        // would be too strict.
        fs::create_symlink("Sub/../Sub/Bg.BMP", Skin / "around");
        fs::create_symlink("../outside/bg.bmp", Skin / "up");
        fs::create_symlink("../outside", Skin / "away");
        // The target lies inside the folder, yet the link is expected to be refused: being
        // absolute is enough.
        fs::create_symlink(Skin / "Sub" / "Bg.BMP", Skin / "absolute");
        fs::create_symlink("loop", Skin / "loop");
        EXPECT_EQ(mkfifo((Skin / "pipe").c_str(), 0600), 0);
        // One byte above the limit of 1000 that the tests pass to OpenFile.
        WriteText(Skin / "large.bmp", std::string(1001, 'x'));
    }

    // The result is dereferenced unchecked, which holds because the constructor has already
    // created the folder.
    TFolder Folder() const { return *TFolder::Open(Skin, GetParam()); }

    // Must stay declared before Skin: members are initialised in declaration order, and Skin is
    // built from this path.
    const TempFolder FGame;
    const fs::path Skin = FGame.Path() / "skin";
};

INSTANTIATE_TEST_SUITE_P(ByKernelAndByWalk, BeneathTheFolder, testing::Values(TBeneath::Kernel, TBeneath::Walk),
                         [](const testing::TestParamInfo<TBeneath>& info) {
                             return info.param == TBeneath::Kernel ? "Kernel" : "Walk";
                         });

// A null Text means that the name must not lead to a file.
struct TNameCase {
    const char* Name;
    const char* Text;
};

TEST_P(BeneathTheFolder, ALinkIsFollowedOnlyWhileItStaysInside)
{
    const TFolder folder = Folder();
    // The file outside holds "outside", so a link that escaped would show up as wrong text and not
    // merely as a found file. The inside names mix case and both slashes to show that links and
    // loose spelling work together.
    for (const TNameCase& name : {TNameCase{"Sub/Bg.BMP", "inside"}, TNameCase{"sub\\bg.bmp", "inside"},
                                  TNameCase{"SUB/bg.Bmp", "inside"}, TNameCase{"inner", "inside"},
                                  TNameCase{"folder\\BG.bmp", "inside"}, TNameCase{"around", "inside"},
                                  TNameCase{"up", nullptr}, TNameCase{"away/bg.bmp", nullptr},
                                  TNameCase{"absolute", nullptr}, TNameCase{"loop", nullptr},
                                  TNameCase{"../outside/bg.bmp", nullptr}, TNameCase{"missing.bmp", nullptr}})
        EXPECT_EQ(Text(folder, name.Name), name.Text ? std::optional<std::string>(name.Text) : std::nullopt)
            << name.Name;
}

// None of them is opened for reading: the pipe would wait for a writer.
TEST_P(BeneathTheFolder, OnlyARegularFileWithinItsBoundIsAFile)
{
    const TFolder folder = Folder();
    for (const char* name : {"pipe", "Sub", "large.bmp", "."})
        EXPECT_FALSE(folder.OpenFile(name, 1000)) << name;
    // The bound is inclusive: the file of 1001 bytes is refused at 1000 and opened at 1001.
    EXPECT_EQ(folder.OpenFile("large.bmp", 1001)->Size(), 1001u);
}

// Made by the test as root, as CI runs; otherwise the system's own device
// folder holds one.
TEST_P(BeneathTheFolder, ADeviceIsNoFile)
{
    if (geteuid() == 0) {
        // An assertion, because without the device the next check would pass merely for a missing
        // name.
        ASSERT_EQ(mknod((Skin / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
        EXPECT_FALSE(Folder().OpenFile("device", 1000));
    }
    EXPECT_FALSE(TFolder::Open("/dev", GetParam())->OpenFile("null", 1000));
}

TEST(FileSystem, FindGivesTheNameAsTheDiskSpellsIt)
{
    const TempFolder game;
    fs::create_directories(game.Path() / "Skin" / "Sub");
    WriteText(game.Path() / "Skin" / "Sub" / "Bg.BMP", "x");
    WriteText(game.Path() / "Skin" / "bg.bmp", "y");
    const TFolder folder = *TFolder::Open(game.Path());
    // Each part is matched on its own, and the result is joined with "/" whatever slashes came in.
    EXPECT_EQ(folder.Find("skin\\sub/BG.bmp"), "Skin/Sub/Bg.BMP");
    EXPECT_EQ(folder.Find("Skin\\bg.bmp"), "Skin/bg.bmp") << "as written first";
    EXPECT_EQ(folder.Find("skin"), "Skin");
    // An empty name means the folder itself.
    EXPECT_EQ(folder.Find(""), ".");
    EXPECT_EQ(folder.Find("skin\\other.bmp"), std::nullopt);
}

// Names outside Windows-1252 (Japanese, or bytes that are no UTF-8 at all)
// are found and listed as the disk holds them.
TEST(FileSystem, NamesAreTheDisksOwnBytes)
{
    const TempFolder game;
    const std::string japanese = "\xE5\xA4\x9C\xE7\xA9\xBA"; // "night sky"
    const std::string german = "B\xC3\xA4ume";
    // 0xFE occurs nowhere in UTF-8, so any conversion on the way to the disk would lose this name.
    const std::string raw = "raw\x81\xFE";
    for (const std::string& name : {japanese, german, raw})
        fs::create_directories(game.Path() / name);
    WriteText(game.Path() / japanese / "Bg.bmp", "x");
    const TFolder folder = *TFolder::Open(game.Path());
    EXPECT_EQ(folder.Find(japanese + "\\bg.bmp"), japanese + "/Bg.bmp");
    EXPECT_TRUE(folder.OpenFolder(raw));
    // Sorted by unsigned byte: "B" is 0x42, "r" is 0x72 and the Japanese name starts with 0xE5.
    // Signed bytes would put that one first.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{german, raw, japanese}));
}

TEST(DiskNameText, IsWhatAWindows1252MessageCanHoldOfAName)
{
    EXPECT_EQ(DiskNameText("B\xC3\xA4ume"), "B\xE4ume");
    // The three bytes of one character become a single "?", and the rest of the path stays as it
    // is.
    EXPECT_EQ(DiskNameText("\xE5\xA4\x9C\\bg.bmp"), "?\\bg.bmp");
    // Unlike DiskNameText, this pair must lose nothing on the way there and back.
    EXPECT_EQ(ToDiskName(FromDiskName("\xE5\xA4\x9C\xE7\xA9\xBA")), "\xE5\xA4\x9C\xE7\xA9\xBA");
}

TEST(FileSystem, NamesListsTheVisibleNamesByByteValue)
{
    const TempFolder game;
    for (const char* name : {"beta", "Alpha", ".hidden", "alpha"})
        fs::create_directories(game.Path() / name);
    // "A" (0x41) sorts before "a" (0x61), and the name starting with a dot is left out.
    EXPECT_EQ(TFolder::Open(game.Path())->Names(), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
}

// A skin folder may be a link to anywhere: the player put it there.
TEST(FileSystem, AFolderInAFolderIsOpenedWhereverItsLinkLeads)
{
    const TempFolder game;
    const TempFolder elsewhere;
    WriteText(elsewhere.Path() / "blokkari.ini", "[squares]\n");
    fs::create_symlink(elsewhere.Path(), game.Path() / "linked");
    // The parent folder is a temporary that is gone after this statement, so the opened folder
    // must work without it.
    const std::optional<TFolder> linked = TFolder::Open(game.Path())->OpenFolder("linked");
    ASSERT_TRUE(linked);
    EXPECT_EQ(Text(*linked, "BLOKKARI.INI"), "[squares]\n");
    EXPECT_FALSE(TFolder::Open(game.Path())->OpenFolder("missing"));
    EXPECT_FALSE(TFolder::Open(game.Path() / "missing"));
}

TEST(FileSystem, MoveMovesAndReportsFailure)
{
    const TempFolder game;
    WriteText(game.Path() / "from.dat", "x");
    const TFolder folder = *TFolder::Open(game.Path());
    EXPECT_TRUE(folder.Move("from.dat", "to.bkx"));
    EXPECT_EQ(Text(folder, "to.bkx"), "x");
    EXPECT_FALSE(folder.Find("from.dat"));
    // The first move took the source away, so the second has nothing to move and must say so.
    EXPECT_FALSE(folder.Move("from.dat", "again.bkx"));
}

}
