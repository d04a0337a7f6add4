#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/Protocol.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/Postgres.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

// blokkari-server as a program: its command line, its start and its end.

namespace {

const std::string Script = std::string(ScriptPath) + "?";

std::string UploadTarget(const char* name, int score)
{
    const THighScoreEntry row = SignedEntry(name, "hidden@example.org", score, 2, {2022, 3, 4}, 5);
    return UploadCommonPart(Script, "5", "Club") + UploadEntryPart(row, "x");
}

// The program running in a folder of its own until the test ends.
class TServerProcess {
public:
    TServerProcess(const std::filesystem::path& folder, QStringList arguments,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        FProcess.setWorkingDirectory(QString::fromStdString(folder.string()));
        FProcess.setProcessEnvironment(environment);
        FProcess.start(QStringLiteral(BLOKKARI_SERVER_PROGRAM), arguments);
        FProcess.waitForStarted();
    }

    ~TServerProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    // The port of "serving http://127.0.0.1:PORT/", once it says so.
    unsigned short Port()
    {
        static const QRegularExpression serving(QStringLiteral("serving http://[^ ]*:(\\d+)/"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const QRegularExpressionMatch match = serving.match(QString::fromUtf8(ErrorOutput()));
            if (match.hasMatch())
                return static_cast<unsigned short>(match.captured(1).toUInt());
            if (FProcess.state() == QProcess::NotRunning)
                break;
            FProcess.waitForReadyRead(100);
        }
        ADD_FAILURE() << "the server did not start: " << ErrorOutput().toStdString();
        return 0;
    }

    QByteArray ErrorOutput()
    {
        FError += FProcess.readAllStandardError();
        return FError;
    }

    void Signal(int number) { ::kill(static_cast<pid_t>(FProcess.processId()), number); }

    bool Running() { return FProcess.state() != QProcess::NotRunning; }

    // The exit code, once it ended within the time; -1 when it did not.
    int Finished(int milliseconds = 10000)
    {
        if (!FProcess.waitForFinished(milliseconds))
            return -1;
        ErrorOutput();
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }

    QByteArray Output() { return FProcess.readAllStandardOutput(); }

private:
    QProcess FProcess;
    QByteArray FError;
};

TEST(ServerProgram, PrintsItsUsageForHelp)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {QStringLiteral("--help")});
    EXPECT_EQ(server.Finished(), 0);
    const QByteArray usage = server.Output();
    for (const char* option : {"--listen ADDR:PORT", "--database FILE", "postgresql://user[:password]@host[:port]/database",
                               "PGPASSWORD", "--uploads-per-minute", "--behind-proxy", "--help"})
        EXPECT_TRUE(usage.contains(option)) << option;
}

TEST(ServerProgram, RefusesAnUnknownArgument)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {QStringLiteral("--colour")});
    EXPECT_EQ(server.Finished(), 2);
    EXPECT_TRUE(server.ErrorOutput().contains("Unknown argument: --colour"));
}

TEST(ServerProgram, SaysWhyWhenTheDatabaseCannotBeOpened)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {QStringLiteral("--database"), QStringLiteral("no/such/folder/scores.sqlite")});
    EXPECT_EQ(server.Finished(), 1);
    EXPECT_TRUE(server.ErrorOutput().contains("Cannot open no/such/folder/scores.sqlite")) << server.ErrorOutput().toStdString();
}

TEST(ServerProgram, KeepsItsScoresInASqliteFileInTheCurrentFolder)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    const unsigned short port = server.Port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(HttpGet(port, UploadTarget("Ann", 50)).Status, 200);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "blokkari-scores.sqlite"));
    EXPECT_TRUE(server.ErrorOutput().contains("with the database blokkari-scores.sqlite"));
    server.Signal(SIGINT);
    EXPECT_EQ(server.Finished(), 0);
    // Started again on the same file: the row is there.
    TServerProcess again(folder.Path(), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    EXPECT_NE(HttpGet(again.Port(), Script + "5").Body.find("Ann"), std::string::npos);
}

TEST(ServerProgram, AnswersTheRequestUnderWayAtSigtermThenClosesTheDatabase)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {QStringLiteral("--listen=127.0.0.1:0"), QStringLiteral("--database=s.sqlite")});
    const unsigned short port = server.Port();
    ASSERT_NE(port, 0);
    THttpConnection idle(port);
    EXPECT_EQ(idle.Get(Script + "5").Status, 200);
    THttpConnection busy(port);
    const std::string request = "GET " + UploadTarget("Bea", 60) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    busy.Send(request.substr(0, 40));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    server.Signal(SIGTERM);
    EXPECT_TRUE(idle.ClosedByServer()) << "an idle connection is closed";
    EXPECT_TRUE(server.Running()) << "while a request is under way";
    EXPECT_THROW(THttpConnection{port}, std::runtime_error) << "no new connection";
    busy.Send(request.substr(40));
    const THttpAnswer answer = busy.Read();
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, "Stored\n");
    EXPECT_EQ(answer.Header("connection"), "close");
    EXPECT_EQ(server.Finished(), 0);
    EXPECT_TRUE(server.ErrorOutput().contains("stopped; the database is closed"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "s.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "s.sqlite-wal")) << "closed cleanly: the journal is folded in";
}

// A second signal cuts off the request under way, and still closes the database.
TEST(ServerProgram, StopsAtOnceAtASecondSignal)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {QStringLiteral("--listen=127.0.0.1:0"), QStringLiteral("--database=s.sqlite")});
    const unsigned short port = server.Port();
    ASSERT_NE(port, 0);
    THttpConnection busy(port);
    busy.Send("GET " + UploadTarget("Bea", 60).substr(0, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(server.Running()) << "while a request is under way";
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Finished(), 1);
    EXPECT_TRUE(server.ErrorOutput().contains("stopping now"));
    EXPECT_TRUE(server.ErrorOutput().contains("stopped; the database is closed")) << server.ErrorOutput().toStdString();
}

TEST(ServerProgram, TakesThePostgresPasswordFromPgpasswordAndNeverShowsIt)
{
    TPostgres& postgres = TPostgres::Shared();
    const std::string database = postgres.NewDatabase();
    TempFolder folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), QString::fromStdString(postgres.Password()));
    TServerProcess server(folder.Path(),
                          {QStringLiteral("--listen=127.0.0.1:0"),
                           QStringLiteral("--database=") + QString::fromStdString(postgres.Url(database, false))},
                          environment);
    const unsigned short port = server.Port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(HttpGet(port, UploadTarget("Cid", 70)).Status, 200);
    EXPECT_NE(HttpGet(port, Script + "5").Body.find("Cid"), std::string::npos);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Finished(), 0);
    const QByteArray output = server.ErrorOutput();
    EXPECT_TRUE(output.contains("with the database postgresql://blokkari@127.0.0.1:")) << output.toStdString();
    EXPECT_FALSE(output.contains(QByteArray::fromStdString(postgres.Password())));
    EXPECT_FALSE(output.contains("hidden")) << "nor an e-mail address";

    // The password in the address works the same and is not shown either.
    TServerProcess second(folder.Path(), {QStringLiteral("--listen=127.0.0.1:0"),
                                          QStringLiteral("--database=") + QString::fromStdString(postgres.Url(database))});
    EXPECT_NE(HttpGet(second.Port(), Script + "5").Body.find("Cid"), std::string::npos);
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Finished(), 0);
    EXPECT_FALSE(second.ErrorOutput().contains(QByteArray::fromStdString(postgres.Password())));
}

}
