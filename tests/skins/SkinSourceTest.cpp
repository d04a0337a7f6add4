/*
 * Builds real folders, links and special files, and compares what TSkinSource makes of them with
 * the expected text or message. A source is opened for one folder name, may be given a base skin
 * to borrow from, and then reads files by name up to a byte bound. Most checks go through
 * ReadText, which turns contents and failures alike into one string. Files that must not be
 * reached do exist on disk, so a "Cannot open file" there comes from the source's rules and not
 * from an absent file.
 */
#include "skins/SkinSource.h"
#include "support/Files.h"
#include "support/Raised.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A skin's files as the source reads them: found in any letter case, opened
// beneath the skin's folder, a regular file within its bound or missing.
namespace {

// What reading a file gave: its text, or the message raised.
std::string ReadText(const TSkinSource& source, const std::string& name, std::uintmax_t maxBytes = 100)
{
    std::string text;
    const std::string message = RaisedMessage([&] {
        const std::vector<char> bytes = source.Read(name, maxBytes);
        text.assign(bytes.begin(), bytes.end());
    });
    // An empty message means nothing was raised. The default bound of 100 bytes is what the case
    // of 101 characters exceeds by one.
    return message.empty() ? text : message;
}

// A game folder with the skin "skin" and a file outside every skin.
class SkinSource : public testing::Test {
protected:
    // The outside file lies directly in the game folder, so a link "../outside.bmp" made in the
    // skin leads to it. Sub/inner.bmp is the target for links that stay inside.
    SkinSource()
    {
        fs::create_directories(Skin / "Sub");
        WriteText(Game.Path() / "outside.bmp", "outside");
        WriteText(Skin / "Sub" / "inner.bmp", "inner");
    }

    // The optional is dereferenced unchecked, so the folder must exist; tests of a refused folder
    // call TSkinSource::Open themselves.
    TSkinSource Open(const std::string& folder = "skin") const
    {
        return *TSkinSource::Open(PortableFolders(Game.Path()), folder);
    }

    // Game must stay declared before Skin, whose initializer uses its path: members are
    // initialized in the order of declaration.
    const TempFolder Game;
    const fs::path Skin = Game.Path() / "skin";
};

// Make creates the entry bg.bmp in the skin, and Read is the file's text or the whole message
// expected from ReadText.
struct TEntryCase {
    const char* Quirk;
    std::function<void(const fs::path& skin, const fs::path& outside)> Make;
    const char* Read;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SkinEntry : public SkinSource, public testing::WithParamInterface<TEntryCase> {};

// Nothing but a regular file is opened for reading: a pipe would wait for a
// writer, a device may do anything when opened.
TEST_P(SkinEntry, ReadsAsItsFileOrIsMissing)
{
    // The entry is made before the source is opened, so it is there from the start; the swap after
    // the name was found has a test of its own.
    GetParam().Make(Skin, Game.Path() / "outside.bmp");
    EXPECT_EQ(ReadText(Open(), "bg.bmp"), GetParam().Read) << GetParam().Quirk;
}

const char* const Missing = "Cannot open file skin\\bg.bmp";

// Test names may hold only letters, digits and underscores, so the cases are named by index, and
// the quirk, a phrase with spaces, is printed when a check fails.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SkinEntry,
    testing::Values(
        TEntryCase{"a file as written", [](const fs::path& skin, const fs::path&) { WriteText(skin / "bg.bmp", "own"); },
                   "own"},
        TEntryCase{"a file in another letter case",
                   [](const fs::path& skin, const fs::path&) { WriteText(skin / "BG.Bmp", "own"); }, "own"},
        TEntryCase{"a link inside the skin",
                   [](const fs::path& skin, const fs::path&) { fs::create_symlink("Sub/inner.bmp", skin / "bg.bmp"); },
                   "inner"},
        TEntryCase{"a link out of the skin",
                   [](const fs::path& skin, const fs::path&) { fs::create_symlink("../outside.bmp", skin / "bg.bmp"); },
                   Missing},
        TEntryCase{"an absolute link", [](const fs::path& skin,
                                          const fs::path& outside) { fs::create_symlink(outside, skin / "bg.bmp"); },
                   Missing},
        TEntryCase{"a folder", [](const fs::path& skin, const fs::path&) { fs::create_directory(skin / "bg.bmp"); },
                   Missing},
        TEntryCase{"a pipe", [](const fs::path& skin, const fs::path&) { mkfifo((skin / "bg.bmp").c_str(), 0600); },
                   Missing},
        TEntryCase{"a device, made as root, else reached through a link",
                   [](const fs::path& skin, const fs::path&) {
                       // Making a device node needs privilege, and mknod returns nonzero without
                       // it. The link used then leads to a device too, but it is also an absolute
                       // link out of the skin.
                       if (mknod((skin / "bg.bmp").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                           fs::create_symlink("/dev/null", skin / "bg.bmp");
                   },
                   Missing},
        TEntryCase{"a file past its bound",
                   [](const fs::path& skin, const fs::path&) { WriteText(skin / "bg.bmp", std::string(101, 'x')); },
                   Missing},
        TEntryCase{"no file", [](const fs::path&, const fs::path&) {}, Missing}),
    [](const testing::TestParamInfo<TEntryCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(SkinSource, NamesAreFoundInAnyCaseWithEitherSeparator)
{
    // The folder on disk is "skin". The source keeps the spelling it was opened with, and its
    // messages repeat both that and the file name as asked for, backslashes included.
    const TSkinSource source = Open("SKIN");
    EXPECT_EQ(source.Folder(), "SKIN");
    EXPECT_EQ(ReadText(source, "sub\\INNER.BMP"), "inner");
    EXPECT_EQ(ReadText(source, "SUB/inner.bmp"), "inner");
    EXPECT_EQ(ReadText(source, "..\\outside.bmp"), "Cannot open file SKIN\\..\\outside.bmp");
    EXPECT_FALSE(TSkinSource::Open(PortableFolders(Game.Path()), "other"));
    // Skin/Sub does exist, so it is the separator in the name that is refused.
    EXPECT_FALSE(TSkinSource::Open(PortableFolders(Game.Path()), "skin/Sub")) << "one folder name only";
}

// The seam stands between finding the name in the folder's listing and
// opening it: whatever lies there at the open is what is checked.
TEST_F(SkinSource, AFileSwappedForALinkOutAfterItWasFoundIsMissing)
{
    WriteText(Skin / "bg.bmp", "own");
    TSkinSource source = Open();
    std::string swapped;
    // The hook gets the name as spelled on disk, "bg.bmp", while the read asks for "BG.BMP" and
    // the message keeps that spelling. It replaces the regular file just found by a link to the
    // outside file, so a check made only at the listing would let "outside" through.
    source.BeforeOpen = [&](const std::string& diskName) {
        swapped = diskName;
        fs::remove(Skin / diskName);
        fs::create_symlink(Game.Path() / "outside.bmp", Skin / diskName);
    };
    EXPECT_EQ(ReadText(source, "BG.BMP"), "Cannot open file skin\\BG.BMP");
    EXPECT_EQ(swapped, "bg.bmp");
}

TEST_F(SkinSource, ABaseSkinLendsWhatTheSkinLacks)
{
    fs::create_directories(Game.Path() / "Base");
    WriteText(Game.Path() / "Base" / "bg.bmp", "base");
    WriteText(Game.Path() / "Base" / "squares.bmp", "base squares");
    WriteText(Skin / "squares.bmp", "own squares");
    fs::create_symlink("../outside.bmp", Skin / "numbers.bmp");
    TSkinSource source = Open();
    EXPECT_EQ(ReadText(source, "bg.bmp"), Missing) << "without a base";
    // The folder is "Base" on disk: a base is found in any letter case too, and BaseFolder gives
    // back the name as it was set.
    source.SetBase("base");
    EXPECT_EQ(source.BaseFolder(), "base");
    EXPECT_EQ(ReadText(source, "bg.bmp"), "base");
    EXPECT_EQ(ReadText(source, "squares.bmp"), "own squares");
    // The message names the folder looked in last, which shows that the search went on to the
    // base.
    EXPECT_EQ(ReadText(source, "numbers.bmp"), "Cannot open file base\\numbers.bmp")
        << "a link out is missing, and the base is looked in";
    EXPECT_EQ(source.ReadIfPresent("bg.bmp", 100), std::vector<char>({'b', 'a', 's', 'e'}));
    EXPECT_EQ(source.ReadIfPresent("gone.wav", 100), std::nullopt);
    EXPECT_FALSE(source.OwnFile("bg.bmp", 100)) << "the skin's own files only";
    // The parent folder exists but is refused, and the base set earlier does not stay in force.
    source.SetBase("..");
    EXPECT_EQ(source.BaseFolder(), "") << "a base must be one folder of the game";
}

// The player put the link into the skins folder; the skin's files still stay
// inside the folder it leads to.
TEST_F(SkinSource, ASkinFolderThatIsALinkIsRead)
{
    const TempFolder elsewhere;
    fs::create_directories(elsewhere.Path() / "skin");
    WriteText(elsewhere.Path() / "skin" / "bg.bmp", "linked");
    WriteText(elsewhere.Path() / "beside.bmp", "beside");
    // The target exists beside the real folder, so the link leaves the skin even when the skin is
    // reached through a link itself.
    fs::create_symlink("../beside.bmp", elsewhere.Path() / "skin" / "beside.bmp");
    fs::create_symlink(elsewhere.Path() / "skin", Game.Path() / "linked");
    const TSkinSource source = Open("linked");
    EXPECT_EQ(ReadText(source, "BG.bmp"), "linked");
    EXPECT_EQ(ReadText(source, "beside.bmp"), "Cannot open file linked\\beside.bmp");
}

// Checked by the file system's permissions, which root passes by: the test
// then reads as another user.
TEST_F(SkinSource, AFileThatExistsButCannotBeReadFailsAsItIsAndBorrowsNothing)
{
    fs::create_directories(Game.Path() / "base");
    WriteText(Game.Path() / "base" / "bg.bmp", "base");
    WriteText(Skin / "bg.bmp", "own");
    fs::permissions(Skin / "bg.bmp", fs::perms::none);
    // Another user must be able to list and enter these folders, or the read would fail on the way
    // and not at the file, which alone has no permissions.
    for (const fs::path& folder : {Game.Path(), Skin})
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                    | fs::perms::others_read | fs::perms::others_exec);
    TSkinSource source = Open();
    source.SetBase("base");
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    // setfsuid changes only the identity used for file access, so geteuid still gives the first
    // user when it is restored. The source is opened before the switch, and the results are kept
    // and checked after it.
    setfsuid(user);
    const std::string read = ReadText(source, "bg.bmp");
    const std::optional<std::vector<char>> sound = source.ReadIfPresent("bg.bmp", 100);
    setfsuid(geteuid());
    // The message names skin and not base: a file that exists but cannot be read ends the search,
    // unlike a link out of the skin.
    EXPECT_EQ(read, Missing);
    EXPECT_EQ(sound, std::nullopt);
}

TEST_F(SkinSource, ListsOnlyTheSkinsOwnRegularFiles)
{
    WriteText(Skin / "bg.bmp", "own");
    WriteText(Skin / ".hidden", "x");
    fs::create_symlink("../outside.bmp", Skin / "out.bmp");
    fs::create_symlink("Sub/inner.bmp", Skin / "in.bmp");
    // The hidden file, the folder Sub and the link out are left out; the link inside is listed
    // under its own name. Comparing vectors checks the order as well.
    EXPECT_EQ(Open().OwnFileNames(), (std::vector<std::string>{"bg.bmp", "in.bmp"}));
}

// An installed game looks a skin up among the player's skins first; "." is
// the game folder itself.
TEST(SkinFolders, AreLookedUpInOrderAndListedOnce)
{
    const TempFolder data;
    const fs::path own = data.Path() / "blokkari" / "skins";
    const fs::path shipped = data.Path() / "shipped";
    for (const fs::path& folder : {own / "night", shipped / "night", shipped / "default"})
        fs::create_directories(folder);
    WriteText(own / "night" / "bg.bmp", "player's");
    WriteText(shipped / "night" / "bg.bmp", "shipped");
    WriteText(data.Path() / "blokkari" / "bg.bmp", "game folder");
    const TGameFolders installed{true, data.Path() / "blokkari", {own, shipped}};
    EXPECT_EQ(ReadText(*TSkinSource::Open(installed, "night"), "bg.bmp"), "player's");
    EXPECT_EQ(ReadText(*TSkinSource::Open(installed, "."), "bg.bmp"), "game folder");
    EXPECT_TRUE(HasSkinEntry(installed, "Default"));
    // The folder does exist, as blokkari/skins, so the refusal comes from where an installed game
    // looks.
    EXPECT_FALSE(HasSkinEntry(installed, "skins")) << "the game folder holds no skins of an installed game";
    // "night" lies in both skin folders and is listed once. The game folder can be opened as "."
    // but is not listed here, while a portable game lists "." and "..".
    EXPECT_EQ(SkinFolderCandidates(installed), (std::vector<std::string>{"default", "night"}));
    EXPECT_EQ(SkinFolderCandidates(PortableFolders(shipped)), (std::vector<std::string>{".", "..", "default", "night"}));
}

}
