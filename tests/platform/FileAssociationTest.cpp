/*
 * Checks how the game registers its file type with a Linux desktop: the files it writes below the
 * user's data folder, and the database tools it then starts. Each test points XDG_DATA_HOME at an
 * empty temporary folder and puts a second one first on PATH, where shell scripts can take the
 * place of the real tools. Write returns before the tools have ended, and they make progress in
 * the event loop, so a test calls WaitForTools before it looks at their results. The return value
 * of Write tells whether a file was written, and problems appear as one line on the error output.
 */
#include "platform/FileAssociation.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// These paths are relative to the data folder, and At turns them into full ones for the current
// test.
const QString MimePackage = QStringLiteral("mime/packages/blokkari.xml");
const QString DesktopEntry = QStringLiteral("applications/blokkari.desktop");
const QString ProgramIcon = QStringLiteral("icons/hicolor/256x256/apps/blokkari.png");
const QString TableIcon = QStringLiteral("icons/hicolor/256x256/mimetypes/application-blokkari.png");
const QStringList AllFiles = {MimePackage, DesktopEntry, ProgramIcon, TableIcon};

// A time no write could produce by itself: a file that still carries it has not been written since
// AgeFile set it. Whole seconds survive on file systems that store no fractions.
const QDateTime LongAgo = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

QByteArray Contents(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty, so a test that expects contents fails on its comparison.
    // QFile also opens the compiled-in paths that start with a colon.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tools of a Write run in the event loop, which the game runs for them.
void WaitForTools()
{
    while (FileAssociation::ToolsRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Each desktop data folder of a test is its own, and so is the folder of fake
// tools that comes first on the search path; the suite's ones come back after.
class FileAssociationTest : public testing::Test {
protected:
    // The old values are saved before the body overwrites them, because the environment belongs to
    // the whole process and later tests read it as well.
    FileAssociationTest() : FSuiteData(qgetenv("XDG_DATA_HOME")), FSuitePath(qgetenv("PATH"))
    {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(FData.Path().string()));
        // The old search path stays behind the folder of fake tools, so a tool without a fake is
        // still found where the system has it.
        qputenv("PATH", QByteArray::fromStdString(FTools.Path().string()) + ':' + FSuitePath);
    }
    // No tool may go on in a folder that is about to go.
    ~FileAssociationTest() override
    {
        // This has to come before the members are destroyed, which happens after this body and
        // takes the temporary folders along.
        WaitForTools();
        qputenv("PATH", FSuitePath);
        qputenv("XDG_DATA_HOME", FSuiteData);
    }

    QString At(const QString& relative) const
    {
        return QString::fromStdString(FData.Path().string()) + u'/' + relative;
    }
    QByteArray Read(const QString& relative) const { return Contents(At(relative)); }

    void AgeFile(const QString& relative) const
    {
        QFile file(At(relative));
        // The time can be set only through an open file. A failed assertion here ends this helper
        // and marks the test as failed, but the test itself goes on.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(LongAgo, QFileDevice::FileModificationTime));
    }
    bool Untouched(const QString& relative) const
    {
        QFile file(At(relative));
        // A file that is missing or cannot be read counts as touched.
        return file.open(QIODevice::ReadOnly) && file.fileTime(QFileDevice::FileModificationTime) == LongAgo;
    }

    // A shell script standing in for the named tool.
    void FakeTool(const std::string& name, const std::string& script) const
    {
        const std::filesystem::path tool = FTools.Path() / name;
        WriteText(tool, script);
        // The script must be executable, or a search of PATH would pass over it.
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    }
    // Where the fake tools note what they did, one line each.
    std::string ToolFile(const std::string& name) const { return (FTools.Path() / name).string(); }
    // Empty as long as no fake tool has written a line, so it also serves to show that none ran.
    std::string ToolLog() const { return Contents(QString::fromStdString(ToolFile("log"))).toStdString(); }
    void FakeDesktopDatabase() const
    {
        // The fake notes its first argument, which lets a test check the folder the tool was
        // called with.
        FakeTool("update-desktop-database", "#!/bin/sh\necho desktop \"$1\" >> '" + ToolFile("log") + "'\n");
    }
    std::string DesktopLogLine() const { return "desktop " + At(QStringLiteral("applications")).toStdString() + '\n'; }

    // Drops the system's folders from the search, so that installed tools are out of reach too.
    // The destructor brings the old path back.
    void SearchOnlyTheFakeTools() const { qputenv("PATH", QByteArray::fromStdString(FTools.Path().string())); }

private:
    TempFolder FData;
    TempFolder FTools;
    QByteArray FSuiteData;
    QByteArray FSuitePath;
};

TEST_F(FileAssociationTest, AFirstStartWritesTheMimePackage)
{
    // True, because with an empty data folder there was something to write.
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    const QByteArray package = Read(MimePackage);
    EXPECT_TRUE(package.contains("<mime-type type=\"application/blokkari\">"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.bkx\"/>"));
    EXPECT_TRUE(package.contains("<comment>Blokkari Data</comment>"));
    EXPECT_TRUE(package.contains("<icon name=\"application-blokkari\"/>"));
}

TEST_F(FileAssociationTest, AFirstStartWritesTheDesktopEntryWithItsUploadAction)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    const QByteArray entry = Read(DesktopEntry);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The line breaks around each text tie it to whole lines, so a match within a longer line does
    // not count. The second text also fixes that Icon follows Exec directly.
    for (const char* line : {"\nName=Blokkari\n", "\nExec=\"/opt/blokkari/blokkari\" UL %f\nIcon=blokkari\n",
                             "\nMimeType=application/blokkari;\n", "\nActions=Upload-Highscores;\n",
                             "\n[Desktop Action Upload-Highscores]\nName=Upload Highscores\n"
                             "Exec=\"/opt/blokkari/blokkari\" UL %f\n"})
        EXPECT_TRUE(entry.contains(line)) << line;
}

TEST_F(FileAssociationTest, TheIconsAreTheCompiledInPictures)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    EXPECT_EQ(Read(ProgramIcon), Contents(QStringLiteral(":/package/icons/hicolor/256x256/apps/blokkari.png")));
    EXPECT_EQ(Read(TableIcon),
              Contents(QStringLiteral(":/package/icons/hicolor/256x256/mimetypes/application-blokkari.png")));
    EXPECT_EQ(QImage(At(ProgramIcon)).size(), QSize(256, 256));
    EXPECT_EQ(QImage(At(TableIcon)).size(), QSize(256, 256));
    // Guards against one picture being written under both names, which the size checks would not
    // notice.
    EXPECT_NE(Read(ProgramIcon), Read(TableIcon));
}

TEST_F(FileAssociationTest, ASecondStartChangesNothing)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    // The tools of the first call must have ended before the files are aged, so that nothing of
    // that call is still at work when the second one is judged.
    WaitForTools();
    for (const QString& file : AllFiles)
        AgeFile(file);
    EXPECT_FALSE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    WaitForTools();
    for (const QString& file : AllFiles)
        EXPECT_TRUE(Untouched(file)) << file.toStdString();
}

TEST_F(FileAssociationTest, AMovedProgramCorrectsOnlyItsDesktopEntry)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    for (const QString& file : AllFiles)
        AgeFile(file);
    // Only the desktop entry holds the program's path, so it is the one file whose contents
    // differ. The first path names no existing program, which is why its entry may be replaced;
    // TwoCopiesTest covers the case where it does exist.
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/home/anna/games/blokkari")));
    WaitForTools();
    const QByteArray entry = Read(DesktopEntry);
    EXPECT_TRUE(entry.contains("\nExec=\"/home/anna/games/blokkari\" UL %f\n"));
    EXPECT_FALSE(entry.contains("/opt/blokkari"));
    EXPECT_FALSE(Untouched(DesktopEntry));
    for (const QString& file : {MimePackage, ProgramIcon, TableIcon})
        EXPECT_TRUE(Untouched(file)) << file.toStdString();
}

TEST_F(FileAssociationTest, AFileChangedBySomeoneElseIsWrittenAgain)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    const QByteArray written = Read(MimePackage);
    QFile package(At(MimePackage));
    // Opening for writing only empties the file, so the short text replaces the whole package.
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write("<mime-info/>\n");
    package.close();
    // The file exists and is new, yet it is written again: what counts is whether the contents are
    // the expected ones.
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    EXPECT_EQ(Read(MimePackage), written);
}

// Copies of the game in their own folders, sharing the home folder of the test.
class TwoCopiesTest : public FileAssociationTest, public testing::WithParamInterface<const char*> {
protected:
    QString Copy(const std::string& folder) const
    {
        const std::filesystem::path program = FCopies.Path() / folder / "blokkari";
        std::filesystem::create_directories(program.parent_path());
        // An empty file is enough to stand for a copy of the game, since the tests turn on whether
        // the program named in the entry exists.
        WriteText(program, "");
        return QString::fromStdString(program.string());
    }

private:
    TempFolder FCopies;
};

// Folder names with characters that the Exec line must escape. To find out whether the other copy
// is still there, its path has to be read back exactly: 100% stands in the entry as 100%%, and
// looking for that folder would wrongly find nothing.
INSTANTIATE_TEST_SUITE_P(ProgramFolders, TwoCopiesTest,
                         testing::Values("games", "my games", "100%", "$HOME", "say \"hi\"", "`x`", "back\\slash"));

TEST_P(TwoCopiesTest, ACopyLeavesTheEntryOfAnotherCopyThatIsStillThere)
{
    const QString first = Copy(GetParam());
    FileAssociation::Write(first);
    WaitForTools();
    for (const QString& file : AllFiles)
        AgeFile(file);
    // The other files do not depend on the program's path and are already right, and the entry
    // belongs to a living copy, so nothing is written and the result is false.
    EXPECT_FALSE(FileAssociation::Write(Copy("second")));
    EXPECT_TRUE(Untouched(DesktopEntry));
    EXPECT_TRUE(Read(DesktopEntry).contains(FileAssociation::ExecArgument(first).toUtf8()));
}

TEST_P(TwoCopiesTest, AnEntryOfACopyNoLongerThereIsTakenOver)
{
    const QString first = Copy(GetParam());
    FileAssociation::Write(first);
    WaitForTools();
    // Now the path in the entry leads nowhere, and this alone lets the second copy take the entry
    // over.
    std::filesystem::remove(first.toStdString());
    const QString second = Copy("second");
    EXPECT_TRUE(FileAssociation::Write(second));
    EXPECT_TRUE(Read(DesktopEntry).contains("\nExec=" + FileAssociation::ExecArgument(second).toUtf8() + " UL %f\n"));
}

// Written is a raw string, so its backslashes are those of the file. A dollar sign becomes \$ by
// quoting and \\$ by the string escape. A single backslash is doubled twice and ends as four. A
// percent sign is doubled, since a single one would start a field code such as %f. A line break
// becomes a backslash and the letter n.
struct TExecCase {
    const char* ProgramPath;
    const char* Written;
};

class ExecArgumentTest : public testing::TestWithParam<TExecCase> {};

// As the file holds them: quoted, then escaped once more as a string value.
INSTANTIATE_TEST_SUITE_P(ProgramPaths, ExecArgumentTest,
                         testing::Values(TExecCase{"/opt/blokkari/blokkari", R"("/opt/blokkari/blokkari")"},
                                         TExecCase{"/opt/my games/blokkari", R"("/opt/my games/blokkari")"},
                                         TExecCase{"/opt/100%/blokkari", R"("/opt/100%%/blokkari")"},
                                         TExecCase{"/opt/$HOME/blokkari", R"("/opt/\\$HOME/blokkari")"},
                                         TExecCase{"/opt/say \"hi\"/blokkari", R"("/opt/say \\"hi\\"/blokkari")"},
                                         TExecCase{"/opt/`x`/blokkari", R"("/opt/\\`x\\`/blokkari")"},
                                         TExecCase{"/opt/back\\slash/blokkari", R"("/opt/back\\\\slash/blokkari")"},
                                         TExecCase{"/opt/two\nlines/blokkari", R"("/opt/two\nlines/blokkari")"}));

TEST_P(ExecArgumentTest, QuotesThePathByTheDesktopEntryRules)
{
    EXPECT_EQ(FileAssociation::ExecArgument(QString::fromUtf8(GetParam().ProgramPath)).toStdString(),
              GetParam().Written);
}

TEST_F(FileAssociationTest, DesktopFileValidateAcceptsTheEntry)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // None of these paths names an existing program, so each round replaces the entry of the round
    // before.
    for (const char* path : {"/opt/blokkari/blokkari", "/opt/my games/blokkari", "/opt/100% $ \"odd\"/blokkari"}) {
        FileAssociation::Write(QString::fromUtf8(path));
        WaitForTools();
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {At(DesktopEntry)});
        // Waits without a limit; the assertion then fails only if the validator could not be
        // started or waited for.
        ASSERT_TRUE(process.waitForFinished(-1));
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitCode(), 0) << path << ": " << output.toStdString();
        // The output is searched as well, and because both channels are merged it does not matter
        // which of them carries a complaint.
        EXPECT_FALSE(output.contains("error")) << path << ": " << output.toStdString();
    }
}

TEST_F(FileAssociationTest, TheMimeDatabaseLearnsTheTypeWhenTheToolExists)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    // No fake is set up in this test, so the search reaches the real tool through the old path.
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    EXPECT_TRUE(Read(QStringLiteral("mime/globs2")).contains("application/blokkari:*.bkx"));
    // Ageing the tool's output instead of the game's files shows whether the tool ran again: a
    // second Write without changes must not start it.
    AgeFile(QStringLiteral("mime/globs2"));
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    EXPECT_TRUE(Untouched(QStringLiteral("mime/globs2")));
}

TEST_F(FileAssociationTest, TheDesktopDatabaseLearnsTheEntryWhenTheToolExists)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        GTEST_SKIP() << "update-desktop-database is not installed";
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    EXPECT_TRUE(Read(QStringLiteral("applications/mimeinfo.cache")).contains("application/blokkari=blokkari.desktop"));
    AgeFile(QStringLiteral("applications/mimeinfo.cache"));
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    EXPECT_TRUE(Untouched(QStringLiteral("applications/mimeinfo.cache")));
    // A different program path changes the desktop entry, so this time the tool has to run and
    // rebuild its cache.
    FileAssociation::Write(QStringLiteral("/opt/elsewhere/blokkari"));
    WaitForTools();
    EXPECT_FALSE(Untouched(QStringLiteral("applications/mimeinfo.cache")));
}

TEST_F(FileAssociationTest, AnUnwritableDataFolderIsReportedOnceAndWritesNothing)
{
    QFile blocker(At(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder cannot be created below a plain file, whatever rights the user has, so this also
    // fails for root.
    qputenv("XDG_DATA_HOME", At(QStringLiteral("plain-file/share")).toUtf8());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported.find("Blokkari: cannot create the folder "), 0u) << reported;
    EXPECT_TRUE(reported.find("plain-file/share/mime/packages") != std::string::npos) << reported;
    // Several files cannot be written here, yet a single line may appear.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
}

// The start does not wait: the tool holds on until the test lets it go.
TEST_F(FileAssociationTest, WriteReturnsWhileTheToolsStillRun)
{
    // The script waits for a file named go before it logs, which keeps it running for as long as
    // the test wants, without relying on a time.
    FakeTool("update-mime-database", "#!/bin/sh\nwhile [ ! -e '" + ToolFile("go") + "' ]; do sleep 0.05; done\n"
                                     "echo mime \"$1\" >> '" + ToolFile("log") + "'\n");
    FakeDesktopDatabase();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    EXPECT_TRUE(FileAssociation::ToolsRunning());
    EXPECT_EQ(ToolLog(), "");
    // The files are complete when Write returns; just the tools come later.
    EXPECT_FALSE(Read(DesktopEntry).isEmpty());
    WriteText(ToolFile("go"), "");
    WaitForTools();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The mime tool was held back and still stands first in the log, so the desktop tool starts
    // only after it has ended.
    EXPECT_EQ(ToolLog(), "mime " + At(QStringLiteral("mime")).toStdString() + '\n' + DesktopLogLine());
}

TEST_F(FileAssociationTest, NoToolRunsWhenNothingChanged)
{
    FakeTool("update-mime-database", "#!/bin/sh\necho mime >> '" + ToolFile("log") + "'\n");
    FakeDesktopDatabase();
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    // Makes sure that the fakes do get called. Otherwise the empty log at the end would prove
    // nothing.
    ASSERT_FALSE(ToolLog().empty());
    std::filesystem::remove(ToolFile("log"));
    EXPECT_FALSE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    EXPECT_FALSE(FileAssociation::ToolsRunning());
    EXPECT_EQ(ToolLog(), "");
}

TEST_F(FileAssociationTest, WhereNoToolIsInstalledTheFilesAloneAreWritten)
{
    SearchOnlyTheFakeTools();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    // Nothing was started, so there is nothing to wait for, and a missing tool is no problem worth
    // reporting.
    EXPECT_FALSE(FileAssociation::ToolsRunning());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const QString& file : AllFiles)
        EXPECT_FALSE(Read(file).isEmpty()) << file.toStdString();
}

struct TBrokenTool {
    const char* Script;
    // Only the beginning of the message is compared. For the script whose interpreter does not
    // exist, the text after "failed: " comes from the system and is left open.
    const char* Reported;
};

// The three scripts cover the ways to break down: ending with a code other than 0, being killed by
// a signal, and not starting at all.
class BrokenToolTest : public FileAssociationTest, public testing::WithParamInterface<TBrokenTool> {};

// What a broken update-mime-database prints, after "<tool> <folder> ".
INSTANTIATE_TEST_SUITE_P(Breakdowns, BrokenToolTest,
                         testing::Values(TBrokenTool{"#!/bin/sh\necho broken database >&2\nexit 3\n",
                                                     "failed: broken database\n"},
                                         TBrokenTool{"#!/bin/sh\necho dying >&2\nkill -9 $$\n", "failed: dying\n"},
                                         TBrokenTool{"#!/no/such/shell\n", "failed: "}));

TEST_P(BrokenToolTest, IsReportedOnceAndTheFilesAndTheNextToolStay)
{
    FakeTool("update-mime-database", GetParam().Script);
    FakeDesktopDatabase();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    WaitForTools();
    const std::string reported = testing::internal::GetCapturedStderr();
    const std::string start = "Blokkari: update-mime-database " + At(QStringLiteral("mime")).toStdString() + ' ';
    // Position 0 means that the output starts with the expected text.
    EXPECT_EQ(reported.find(start + GetParam().Reported), 0u) << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
    // The desktop tool still ran after the failure of the mime tool.
    EXPECT_EQ(ToolLog(), DesktopLogLine());
    for (const QString& file : AllFiles)
        EXPECT_FALSE(Read(file).isEmpty()) << file.toStdString();
}

// The tool stays asleep unless it is killed; the next tool still runs.
TEST_F(FileAssociationTest, AHangingToolIsKilledAndReported)
{
    // The shell notes its process number, and exec then turns that same process into sleep.
    // Without exec, sleep would be a child, and killing the noted process would leave it running.
    FakeTool("update-mime-database", "#!/bin/sh\necho $$ > '" + ToolFile("pid") + "'\nexec sleep 60\n");
    FakeDesktopDatabase();
    testing::internal::CaptureStderr();
    // A limit of 2 seconds keeps the test short, while the sleep of 60 seconds is far too long to
    // end by itself.
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"), std::chrono::seconds(2));
    WaitForTools();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, "Blokkari: update-mime-database " + At(QStringLiteral("mime")).toStdString()
                            + " did not finish within 2 seconds\n");
    const pid_t pid = Contents(QString::fromStdString(ToolFile("pid"))).trimmed().toInt();
    ASSERT_GT(pid, 0);
    // Signal 0 is not delivered and only asks whether the process exists. ESRCH also means that it
    // has been collected by its parent, since a dead process that still waits for that would be
    // found.
    EXPECT_TRUE(kill(pid, 0) == -1 && errno == ESRCH) << pid;
    EXPECT_EQ(ToolLog(), DesktopLogLine());
}

TEST_F(FileAssociationTest, OfTwoFailingToolsTheFirstIsReported)
{
    FakeTool("update-mime-database", "#!/bin/sh\necho mime broken >&2\nexit 1\n");
    FakeTool("update-desktop-database", "#!/bin/sh\necho desktop broken >&2\nexit 1\n");
    testing::internal::CaptureStderr();
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    WaitForTools();
    const std::string reported = testing::internal::GetCapturedStderr();
    // The desktop tool fails too, but comparing the whole output shows that its message is left
    // out.
    EXPECT_EQ(reported, "Blokkari: update-mime-database " + At(QStringLiteral("mime")).toStdString()
                            + " failed: mime broken\n");
}

// The mime package cannot be written, the other files can, so the tools run.
TEST_F(FileAssociationTest, AFileProblemIsReportedRatherThanALaterFailingTool)
{
    // A plain file where the mime folder should be makes creating mime/packages fail, while the
    // applications and icons folders are not affected.
    WriteText(At(QStringLiteral("mime")).toStdString(), "");
    FakeTool("update-mime-database", "#!/bin/sh\necho mime >> '" + ToolFile("log") + "'\nexit 1\n");
    FakeTool("update-desktop-database", "#!/bin/sh\necho desktop >> '" + ToolFile("log") + "'\nexit 1\n");
    testing::internal::CaptureStderr();
    // Still true, since the other files were written.
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    WaitForTools();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, "Blokkari: cannot create the folder " + At(QStringLiteral("mime/packages")).toStdString()
                            + '\n');
    // Both tools ran and failed, yet neither is mentioned in the output: the file problem came
    // first and takes the one line.
    EXPECT_EQ(ToolLog(), "mime\ndesktop\n");
}

TEST(ProgramPathTest, IsTheRunningProgramFile)
{
    const QString path = FileAssociation::ProgramPath();
    EXPECT_TRUE(path.startsWith(u'/'));
    // Linux keeps a link to the running program's file at /proc/self/exe, which gives an answer
    // independent of how the test was started.
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), path);
}

}
