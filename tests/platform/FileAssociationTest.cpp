#include "platform/FileAssociation.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

const QString MimePackage = QStringLiteral("mime/packages/blokkari.xml");
const QString DesktopEntry = QStringLiteral("applications/blokkari.desktop");
const QString ProgramIcon = QStringLiteral("icons/hicolor/256x256/apps/blokkari.png");
const QString TableIcon = QStringLiteral("icons/hicolor/256x256/mimetypes/application-blokkari.png");
const QStringList AllFiles = {MimePackage, DesktopEntry, ProgramIcon, TableIcon};

const QDateTime LongAgo = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each desktop data folder of a test is its own; the suite's one comes back after.
class FileAssociationTest : public testing::Test {
protected:
    FileAssociationTest() : FSuiteData(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(FData.Path().string()));
    }
    ~FileAssociationTest() override { qputenv("XDG_DATA_HOME", FSuiteData); }

    QString At(const QString& relative) const
    {
        return QString::fromStdString(FData.Path().string()) + u'/' + relative;
    }
    QByteArray Read(const QString& relative) const { return Contents(At(relative)); }

    void AgeFile(const QString& relative) const
    {
        QFile file(At(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(LongAgo, QFileDevice::FileModificationTime));
    }
    bool Untouched(const QString& relative) const
    {
        QFile file(At(relative));
        return file.open(QIODevice::ReadOnly) && file.fileTime(QFileDevice::FileModificationTime) == LongAgo;
    }

private:
    TempFolder FData;
    QByteArray FSuiteData;
};

TEST_F(FileAssociationTest, AFirstStartWritesTheMimePackage)
{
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
    for (const char* line : {"\nName=Blokkari\n", "\nExec=\"/opt/blokkari/blokkari\"\n", "\nIcon=blokkari\n",
                             "\nMimeType=application/blokkari;\n", "\nActions=Upload-Highscores;\n",
                             "\n[Desktop Action Upload-Highscores]\nName=Upload Highscores\n"
                             "Exec=\"/opt/blokkari/blokkari\" UL %f\n"})
        EXPECT_TRUE(entry.contains(line)) << line;
}

TEST_F(FileAssociationTest, TheIconsAreTheCompiledInPictures)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    EXPECT_EQ(Read(ProgramIcon), Contents(QStringLiteral(":/icons/blokkari.png")));
    EXPECT_EQ(Read(TableIcon), Contents(QStringLiteral(":/icons/blokkari-table.png")));
    EXPECT_EQ(QImage(At(ProgramIcon)).size(), QSize(256, 256));
    EXPECT_EQ(QImage(At(TableIcon)).size(), QSize(256, 256));
    EXPECT_NE(Read(ProgramIcon), Read(TableIcon));
}

TEST_F(FileAssociationTest, ASecondStartChangesNothing)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    for (const QString& file : AllFiles)
        AgeFile(file);
    EXPECT_FALSE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    for (const QString& file : AllFiles)
        EXPECT_TRUE(Untouched(file)) << file.toStdString();
}

TEST_F(FileAssociationTest, AMovedProgramCorrectsOnlyItsDesktopEntry)
{
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    for (const QString& file : AllFiles)
        AgeFile(file);
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/home/anna/games/blokkari")));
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
    const QByteArray written = Read(MimePackage);
    QFile package(At(MimePackage));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write("<mime-info/>\n");
    package.close();
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    EXPECT_EQ(Read(MimePackage), written);
}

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
    for (const char* path : {"/opt/blokkari/blokkari", "/opt/my games/blokkari", "/opt/100% $ \"odd\"/blokkari"}) {
        FileAssociation::Write(QString::fromUtf8(path));
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {At(DesktopEntry)});
        ASSERT_TRUE(process.waitForFinished(-1));
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitCode(), 0) << path << ": " << output.toStdString();
        EXPECT_FALSE(output.contains("error")) << path << ": " << output.toStdString();
    }
}

TEST_F(FileAssociationTest, TheMimeDatabaseLearnsTheTypeWhenTheToolExists)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    EXPECT_TRUE(Read(QStringLiteral("mime/globs2")).contains("application/blokkari:*.bkx"));
    AgeFile(QStringLiteral("mime/globs2"));
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    EXPECT_TRUE(Untouched(QStringLiteral("mime/globs2")));
}

TEST_F(FileAssociationTest, TheDesktopDatabaseLearnsTheEntryWhenTheToolExists)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        GTEST_SKIP() << "update-desktop-database is not installed";
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    EXPECT_TRUE(Read(QStringLiteral("applications/mimeinfo.cache")).contains("application/blokkari=blokkari.desktop"));
    AgeFile(QStringLiteral("applications/mimeinfo.cache"));
    FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari"));
    EXPECT_TRUE(Untouched(QStringLiteral("applications/mimeinfo.cache")));
    FileAssociation::Write(QStringLiteral("/opt/elsewhere/blokkari"));
    EXPECT_FALSE(Untouched(QStringLiteral("applications/mimeinfo.cache")));
}

TEST_F(FileAssociationTest, AnUnwritableDataFolderIsReportedOnceAndWritesNothing)
{
    QFile blocker(At(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", At(QStringLiteral("plain-file/share")).toUtf8());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported.find("Blokkari: cannot create the folder "), 0u) << reported;
    EXPECT_TRUE(reported.find("plain-file/share/mime/packages") != std::string::npos) << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
}

// A broken update-mime-database comes first on the search path.
TEST_F(FileAssociationTest, AFailingToolIsReportedOnceAndTheFilesStay)
{
    TempFolder tools;
    const std::filesystem::path tool = tools.Path() / "update-mime-database";
    WriteText(tool, "#!/bin/sh\necho broken database >&2\nexit 3\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(tools.Path().string()) + ':' + path);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FileAssociation::Write(QStringLiteral("/opt/blokkari/blokkari")));
    const std::string reported = testing::internal::GetCapturedStderr();
    qputenv("PATH", path);
    EXPECT_EQ(reported.find("Blokkari: update-mime-database "), 0u) << reported;
    EXPECT_TRUE(reported.find("/mime failed: broken database\n") != std::string::npos) << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
    EXPECT_FALSE(Read(MimePackage).isEmpty());
}

TEST(ProgramPathTest, IsTheRunningProgramFile)
{
    const QString path = FileAssociation::ProgramPath();
    EXPECT_TRUE(path.startsWith(u'/'));
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), path);
}

}
