/*
 * Checks how settings are read, written and reported, and how the starting skin is chosen from
 * them. The fixture points QSettings at a temporary folder, so a test can write the store file by
 * hand, inspect it or make it impossible to create. Whether something was written is judged by the
 * file's modification time: AgeStore sets it far back and StoreUntouched looks whether it is still
 * there. This relies on a setting having reached the file by the time WriteSetting returns.
 */
#include "highscores/Registry.h"
#include "mainwindow/InitSettings.h"
#include "platform/FileAssociation.h"
#include "platform/SettingsKey.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

const QDateTime LongAgo = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

QString SuiteConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Every test gets a store of its own; the suite's place comes back after.
class SettingsTest : public testing::Test {
protected:
    // setPath applies to QSettings objects created afterwards, so it has to run before a test
    // touches a setting.
    SettingsTest() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder(FConfig)); }
    ~SettingsTest() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, SuiteConfigFolder());
    }

    static QString Folder(const TempFolder& folder) { return QString::fromStdString(folder.Path().string()); }
    QString StoreFile() const { return Folder(FConfig) + QStringLiteral("/Vantrel/Blokkari.conf"); }
    void WriteStore(const std::string& text) const
    {
        std::filesystem::create_directories(FConfig.Path() / "Vantrel");
        WriteText(FConfig.Path() / "Vantrel" / "Blokkari.conf", text);
    }
    // Tells a missing value from a stored empty one; SettingsKey::Read gives an empty text for
    // both.
    bool Stored(const char* name) const
    {
        return QSettings(QStringLiteral("Vantrel"), QStringLiteral("Blokkari")).contains(QString::fromLatin1(name));
    }
    void AgeStore() const
    {
        QFile store(StoreFile());
        // The file must be open before setFileTime can change it.
        ASSERT_TRUE(store.open(QIODevice::ReadWrite));
        ASSERT_TRUE(store.setFileTime(LongAgo, QFileDevice::FileModificationTime));
    }
    bool StoreUntouched() const
    {
        QFile store(StoreFile());
        // A store that cannot be opened counts as touched, so a vanished file fails the check too.
        return store.open(QIODevice::ReadOnly) && store.fileTime(QFileDevice::FileModificationTime) == LongAgo;
    }

    TempCurrentFolder FProgramFolder;

private:
    TempFolder FConfig;
};

TEST_F(SettingsTest, AFirstRunCreatesTheKeyWithEmptyIdentityAndTheDefaultSkin)
{
    EXPECT_EQ(StartingSkin(PortableFolders(std::filesystem::current_path())), "default");
    // Nothing was written explicitly; asking for the starting skin is enough to create the store.
    EXPECT_TRUE(QFile::exists(StoreFile()));
    EXPECT_EQ(SettingsKey::Read("HiName"), "");
    EXPECT_EQ(SettingsKey::Read("HiEmail"), "");
    EXPECT_EQ(SettingsKey::Read("HiOrganisation"), "");
}

TEST_F(SettingsTest, AWrittenSettingReadsBackByteForByte)
{
    // Quotes, backslash and comma have a meaning of their own in the store's format, and \xF6 is a
    // single byte that is not valid UTF-8 here, so each could be lost without proper escaping.
    WriteSetting("HiName", "J\xF6rg \"the \\ brick\", Esq.");
    WriteSetting("HiEmail", "jorg@example.net");
    EXPECT_EQ(SettingsKey::Read("HiName"), "J\xF6rg \"the \\ brick\", Esq.");
    EXPECT_EQ(SettingsKey::Read("HiEmail"), "jorg@example.net");
}

TEST_F(SettingsTest, TheStoredTextWritesNothing)
{
    WriteSetting("HiName", "Anna");
    AgeStore();
    WriteIfChanged("HiName", "Anna");
    WriteSetting("HiName", "Anna");
    EXPECT_TRUE(StoreUntouched());
}

TEST_F(SettingsTest, ATextThatDiffersInOneByteIsWritten)
{
    // Another case, a trailing space and a missing last letter: the comparison may neither fold
    // case nor trim.
    for (const char* text : {"anna", "Anna ", "Ann"}) {
        // Starts every round from the same stored text with an old file time.
        WriteSetting("HiName", "Anna");
        AgeStore();
        WriteIfChanged("HiName", text);
        EXPECT_FALSE(StoreUntouched()) << text;
        EXPECT_EQ(SettingsKey::Read("HiName"), text);
    }
}

TEST_F(SettingsTest, AnEmptyTextForAMissingValueWritesNothing)
{
    WriteSetting("HiName", "Anna");
    AgeStore();
    WriteSetting("HiEmail", "");
    EXPECT_TRUE(StoreUntouched());
    EXPECT_FALSE(Stored("HiEmail"));
}

TEST_F(SettingsTest, AnEmptyTextClearsAStoredValue)
{
    // A value that exists is overwritten with an empty text and not removed, unlike a missing one,
    // which an empty text does not create.
    WriteSetting("HiOrganisation", "Brick School");
    WriteSetting("HiOrganisation", "");
    EXPECT_TRUE(Stored("HiOrganisation"));
    EXPECT_EQ(SettingsKey::Read("HiOrganisation"), "");
}

// An empty Stored means the setting is not written, and a null Folder or File means that it is not
// created. File makes a plain file of that name in the program folder, which counts as a skin just
// like a folder. The last case has its folder in place and still gives the default, because a name
// with a path separator is refused.
struct TSkinCase {
    const char* Stored;
    const char* Folder;
    const char* File;
    const char* Expected;
};

class SelectedSkinTest : public SettingsTest, public testing::WithParamInterface<TSkinCase> {};

INSTANTIATE_TEST_SUITE_P(
    Stores, SelectedSkinTest,
    testing::Values(TSkinCase{"", "Ocean", nullptr, "default"}, TSkinCase{"Ocean", nullptr, nullptr, "default"},
                    TSkinCase{"Ocean", "Ocean", nullptr, "Ocean"}, TSkinCase{"Ocean", nullptr, "Ocean", "Ocean"},
                    TSkinCase{"Ocean", "Forest", nullptr, "default"}, TSkinCase{"default", nullptr, nullptr, "default"},
                    TSkinCase{"../Ocean", nullptr, nullptr, "default"}, TSkinCase{"sub/Ocean", "sub/Ocean", nullptr, "default"}));

TEST_P(SelectedSkinTest, GivesTheSkinFolderOnlyWhenItIsThere)
{
    const TSkinCase& skin = GetParam();
    if (*skin.Stored)
        WriteSetting("SelectedSkin", skin.Stored);
    if (skin.Folder)
        std::filesystem::create_directories(skin.Folder);
    if (skin.File)
        WriteText(skin.File, "[Skin]\n");
    EXPECT_EQ(StartingSkin(PortableFolders(std::filesystem::current_path())), skin.Expected);
    // Falling back to the default must not overwrite the player's stored choice.
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), skin.Stored);
}

TEST_F(SettingsTest, ASkinBesideTheProgramFolderDoesNotCount)
{
    // The current folder becomes games, so ../Ocean names a folder that does exist; the default
    // shows that the name is refused and not merely looked up in vain.
    std::filesystem::create_directories(FProgramFolder.Path() / "games");
    std::filesystem::create_directories(FProgramFolder.Path() / "Ocean");
    std::filesystem::current_path(FProgramFolder.Path() / "games");
    WriteSetting("SelectedSkin", "../Ocean");
    EXPECT_EQ(StartingSkin(PortableFolders(std::filesystem::current_path())), "default");
}

TEST_F(SettingsTest, InitSettingsRegistersTheRunningProgram)
{
    InitSettings(PortableFolders(std::filesystem::current_path()));
    QFile entry(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/applications/blokkari.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString program = FileAssociation::ExecArgument(QCoreApplication::applicationFilePath());
    // The line breaks at both ends make this match the whole Exec line; %f is the desktop entry
    // code for a single file.
    EXPECT_TRUE(entry.readAll().contains(("\nExec=" + program + " UL %f\n").toUtf8()));
}

TEST_F(SettingsTest, AValueThatIsNoPlainStringReadsEmptyAndIsReported)
{
    // QSettings reads an unquoted comma as a list and @Size(3 4) as a size, so neither value comes
    // back as a string. HiEmail is there to show that its neighbours do not spoil a good value.
    WriteStore("[General]\nHiName=Anna, Bert\nSelectedSkin=@Size(3 4)\nHiEmail=anna@example.net\n");
    std::filesystem::create_directories("Ocean");
    testing::internal::CaptureStderr();
    EXPECT_EQ(SettingsKey::Read("HiName"), "");
    EXPECT_EQ(StartingSkin(PortableFolders(std::filesystem::current_path())), "default");
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Blokkari: the setting HiName is not a plain string"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Blokkari: the setting SelectedSkin is not a plain string"), std::string::npos) << reported;
    EXPECT_EQ(SettingsKey::Read("HiEmail"), "anna@example.net");
}

TEST_F(SettingsTest, ANewTextReplacesAValueThatIsNoPlainString)
{
    WriteStore("[General]\nHiName=Anna, Bert\n");
    testing::internal::CaptureStderr();
    WriteSetting("HiName", "Anna");
    // Ends the capture and drops the text, which is not what this test is about.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SettingsKey::Read("HiName"), "Anna");
}

TEST_F(SettingsTest, AStoreThatCannotBeCreatedIsReportedOnceAndTheGameGoesOn)
{
    // A plain file where a folder is needed makes creation fail whatever rights the user running
    // the test has.
    WriteText(FProgramFolder.Path() / "plain-file", "");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder(FProgramFolder) + "/plain-file/config");
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartingSkin(PortableFolders(std::filesystem::current_path())), "default");
    WriteSetting("HiName", "Anna");
    EXPECT_EQ(SettingsKey::Read("HiName"), "");
    const std::string reported = testing::internal::GetCapturedStderr();
    // Position 0 and a single line break together mean that three calls on the store gave one
    // report and nothing else.
    EXPECT_EQ(reported.find("Blokkari: cannot create the settings store "), 0u) << reported;
    EXPECT_NE(reported.find("plain-file/config/Vantrel/Blokkari.conf"), std::string::npos) << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
}

// Runs without the fixture, so the store is at the suite's own place, which the environment
// variable has to name.
TEST(SettingsStoreTest, LivesInTheUsersConfigFolder)
{
    WriteSetting("HiOrganisation", "Brick School");
    QFile store(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Vantrel/Blokkari.conf"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains("HiOrganisation=Brick School\n"));
}

}
