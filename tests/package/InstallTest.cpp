/*
 * Installs the built game into a temporary prefix, takes the write permission away there, and
 * checks that the game runs from it while its own files go to the player's home folder. One test
 * starts the installed program as a separate process. The tests on InstalledLayout instead move
 * this process into the player's game folder and open the windows directly. The last test needs no
 * installation and covers a program folder without skins.
 */
#include "about/About.h"
#include "highscores/HiScore.h"
#include "mainwindow/newMain.h"
#include "platform/GameFolders.h"
#include "platform/SettingsKey.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every file and folder below the root with its size and time of change.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto size = entry.is_regular_file() ? std::to_string(entry.file_size()) : std::string("folder");
        const auto changed = entry.last_write_time().time_since_epoch().count();
        // A folder's time of change moves when an entry is made or removed in it, so a file that
        // was written and deleted again can still show.
        entries[entry.path().string()] = size + "@" + std::to_string(changed);
    }
    return entries;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The game installed once into a prefix of its own, made read-only.
class InstalledGame : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest calls this once for each suite, so the tests on InstalledLayout get an
        // installation of their own and do not share the one of InstalledGame.
        Prefix = new TempFolder;
        const std::string install = "cmake --install \"" BLOKKARI_BINARY_DIR "\" --prefix \"" + Prefix->Path().string()
            + "\" > /dev/null";
        ASSERT_EQ(std::system(install.c_str()), 0);
        ASSERT_EQ(std::system(("chmod -R a-w \"" + Prefix->Path().string() + "\"").c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        // Write permission has to come back first, because entries of a read-only folder cannot be
        // deleted.
        std::system(("chmod -R u+w \"" + Prefix->Path().string() + "\"").c_str());
        delete Prefix;
    }

    static fs::path Program() { return Prefix->Path() / "games" / "blokkari"; }

    static TempFolder* Prefix;
};

TempFolder* InstalledGame::Prefix = nullptr;

TEST_F(InstalledGame, StartsInAFreshHomeWithItsGameFolderAndWritesNothingUnderThePrefix)
{
    const TempFolder home;
    const auto before = Snapshot(Prefix->Path());
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.Path().string()));
    // With both variables gone, the data and settings folders fall back to .local/share and
    // .config below HOME, which is the temporary folder here.
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_CONFIG_HOME");
    game.setProcessEnvironment(environment);
    game.start(QString::fromStdString(Program().string()), {});
    ASSERT_TRUE(game.waitForStarted());
    // False is the success here: the program still runs after 1.5 seconds. It is then killed, so
    // the files checked below were written without an orderly exit.
    EXPECT_FALSE(game.waitForFinished(1500)) << "the game ended: " << game.readAllStandardError().toStdString();
    game.kill();
    game.waitForFinished();
    const fs::path gameFolder = home.Path() / ".local" / "share" / "blokkari";
    EXPECT_TRUE(fs::is_directory(gameFolder / "skins"));
    EXPECT_NE(Contents(home.Path() / ".config" / "Vantrel" / "Blokkari.conf").find("SelectedSkin=default"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(home.Path() / ".local" / "share" / "applications" / "blokkari.desktop"))
        << "the package registers the game with the desktop";
    EXPECT_EQ(Snapshot(Prefix->Path()), before);
}

// The installed layout in use in this process, as the installed program enters it.
class InstalledLayout : public InstalledGame {
protected:
    // The working folder belongs to the whole process, so it is saved before the body changes it,
    // and the destructor puts it back. In between, relative paths such as skins/mine lie in the
    // player's game folder.
    InstalledLayout() : FPrevious(fs::current_path())
    {
        Folders = FindGameFolders(Program(), DataHome());
        MakeGameFolders(Folders);
        fs::current_path(Folders.GameFolder);
        SettingsKey::Write("SelectedSkin", "default");
    }
    ~InstalledLayout() override { fs::current_path(FPrevious); }

    TGameFolders Folders;
    TTestServices Services;

private:
    fs::path FPrevious;
};

TEST_F(InstalledLayout, KeepsTablesAndAddedSkinsInThePlayersGameFolder)
{
    ASSERT_TRUE(Folders.Installed);
    EXPECT_EQ(fs::current_path(), DataHome() / "blokkari");
    TSkinFolder("skins/mine")
        .Picture("bg.bmp", Solid(60, 40, Qt::darkGreen))
        .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue}, 2, 2))
        .Description("[squares]\nSQUARES=3\n");
    TForm2 about(Services, Folders);
    about.FormActivate();
    std::vector<std::string> listed;
    for (int row = 0; row < about.SkinList->count(); ++row)
        listed.push_back(about.SkinList->item(row)->text().toStdString());
    // The added skin and the shipped ones appear in one sorted list.
    EXPECT_EQ(listed, (std::vector<std::string>{"default", "mine", "night"}));

    TForm4 window(Services, Folders);
    EXPECT_EQ(window.Skin().FSkinFolder, "default");
    window.LoadSkin("mine", false);
    // The window takes the size of the 60 x 40 background, which shows that the added skin was
    // loaded.
    EXPECT_EQ(window.size(), QSize(60, 40));

    TForm3 tables(Services, Folders.GameFolder, {});
    tables.CheckHighScore({10, 0, 0, 0}, 1, 5);
    tables.HiName->setText("Ann");
    QTest::mouseClick(tables.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(fs::file_size(DataHome() / "blokkari" / "hi5.bkx"), 13248u);
}

TEST_F(InstalledLayout, APlayersSkinHidesTheShippedOneOfTheSameName)
{
    TSkinFolder("skins/night")
        .Picture("bg.bmp", Solid(44, 33, Qt::darkRed))
        .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue, Qt::cyan}, 2, 2))
        .Description("[squares]\nSQUARES=4\n");
    TForm4 window(Services, Folders);
    window.LoadSkin("night", false);
    EXPECT_EQ(window.size(), QSize(44, 33));
    fs::remove_all("skins/night");
    window.LoadSkin("default", false);
    window.LoadSkin("night", false);
    // Only a different size is asked for, so the shipped picture may change without breaking the
    // test.
    EXPECT_NE(window.size(), QSize(44, 33)) << "the shipped night skin again";
}

TEST(PortableLayout, IsTheProgramsFolderWhenNoSkinsAreInstalledBesideIt)
{
    const TempFolder folder;
    fs::create_directories(folder.Path() / "game");
    // The program file itself is never created: the paths and the absence of installed skins
    // decide, and the data folder passed in does not become the game folder.
    const TGameFolders folders = FindGameFolders(folder.Path() / "game" / "blokkari", "/home/ann/.local/share");
    EXPECT_FALSE(folders.Installed);
    EXPECT_EQ(folders.GameFolder, folder.Path() / "game");
    EXPECT_TRUE(folders.SkinFolders.empty());
}

}
