#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/Protocol.h"
#include "support/ChildProcess.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/Postgres.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

// blokkari-server as a program: its command line, its start and its end.

namespace {

const std::string Script = std::string(ScriptPath) + "?";

std::string UploadTarget(const char* name, int score)
{
    const THighScoreEntry row = SignedEntry(name, "hidden@example.org", score, 2, {2022, 3, 4}, 5);
    return UploadCommonPart(Script, "5", "Club") + UploadEntryPart(row, "x");
}

// The program running in a folder of its own until the test ends, its
// output in a file beside the folder.
class TServerProcess {
public:
    TServerProcess(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {})
        : FChild(CommandLine(folder, arguments, environment), FOutputFolder.Path() / "output")
    {
    }

    // The port of "serving http://127.0.0.1:PORT/", once it says so.
    unsigned short Port()
    {
        static const std::regex serving("serving http://[^ ]*:(\\d+)/");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            std::smatch match;
            const std::string output = Output();
            if (std::regex_search(output, match, serving))
                return static_cast<unsigned short>(std::stoul(match[1]));
            if (!FChild.Running())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the server did not start: " << Output();
        return 0;
    }

    std::string Output() const { return FChild.Output(); }
    bool Contains(const std::string& text) const { return Output().find(text) != std::string::npos; }
    void Signal(int number) { FChild.Signal(number); }
    bool Running() { return FChild.Running(); }
    // The exit code, once it ended within the time; -1 when it did not.
    int Finished() { return FChild.Finished(std::chrono::seconds(10)); }

private:
    // env sets the folder and the variables, then becomes the server.
    static std::vector<std::string> CommandLine(const std::filesystem::path& folder,
                                                const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& environment)
    {
        std::vector<std::string> line{"env", "-C", folder.string()};
        line.insert(line.end(), environment.begin(), environment.end());
        line.push_back(BLOKKARI_SERVER_PROGRAM);
        line.insert(line.end(), arguments.begin(), arguments.end());
        return line;
    }

    TempFolder FOutputFolder;
    TChildProcess FChild;
};

TEST(ServerProgram, PrintsItsUsageForHelp)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {"--help"});
    EXPECT_EQ(server.Finished(), 0);
    for (const char* option : {"--listen ADDR:PORT", "--database FILE", "postgresql://user[:password]@host[:port]/database",
                               "PGPASSWORD", "--uploads-per-minute", "--behind-proxy", "--max-connections", "--help"})
        EXPECT_TRUE(server.Contains(option)) << option;
}

TEST(ServerProgram, RefusesAnUnknownArgument)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {"--colour"});
    EXPECT_EQ(server.Finished(), 2);
    EXPECT_TRUE(server.Contains("Unknown argument: --colour"));
}

TEST(ServerProgram, SaysWhyWhenTheDatabaseCannotBeOpened)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {"--database", "no/such/folder/scores.sqlite"});
    EXPECT_EQ(server.Finished(), 1);
    EXPECT_TRUE(server.Contains("Cannot open no/such/folder/scores.sqlite")) << server.Output();
}

TEST(ServerProgram, LeavesNoDatabaseFileWhenItCannotListen)
{
    TempFolder folder;
    TServerProcess first(folder.Path(), {"--listen", "127.0.0.1:0", "--database", "first.sqlite"});
    const unsigned short port = first.Port();
    ASSERT_NE(port, 0);
    TServerProcess second(folder.Path(), {"--listen", "127.0.0.1:" + std::to_string(port), "--database", "second.sqlite"});
    EXPECT_EQ(second.Finished(), 1);
    EXPECT_TRUE(second.Contains("Cannot listen on 127.0.0.1:" + std::to_string(port))) << second.Output();
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "second.sqlite")) << "the socket is bound before the file is made";
}

TEST(ServerProgram, KeepsItsScoresInASqliteFileInTheCurrentFolder)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {"--listen", "127.0.0.1:0"});
    const unsigned short port = server.Port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(HttpGet(port, UploadTarget("Ann", 50)).Status, 200);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "blokkari-scores.sqlite"));
    EXPECT_TRUE(server.Contains("with the database blokkari-scores.sqlite"));
    server.Signal(SIGINT);
    EXPECT_EQ(server.Finished(), 0);
    // Started again on the same file: the row is there.
    TServerProcess again(folder.Path(), {"--listen", "127.0.0.1:0"});
    EXPECT_NE(HttpGet(again.Port(), Script + "5").Body.find("Ann"), std::string::npos);
}

TEST(ServerProgram, RefusesASecondServerOnTheSameSqliteFileButCopiesItMeanwhile)
{
    TempFolder folder;
    TServerProcess first(folder.Path(), {"--listen", "127.0.0.1:0", "--database", "scores.sqlite"});
    const unsigned short port = first.Port();
    ASSERT_NE(port, 0);
    ASSERT_EQ(HttpGet(port, UploadTarget("Ann", 50)).Status, 200);

    TServerProcess second(folder.Path(), {"--listen", "127.0.0.1:0", "--database", "scores.sqlite"});
    EXPECT_EQ(second.Finished(), 1);
    EXPECT_TRUE(second.Contains("scores.sqlite is in use by another blokkari-server process")) << second.Output();

    TServerProcess backup(folder.Path(), {"--backup", "copy.sqlite", "--database", "scores.sqlite"});
    EXPECT_EQ(backup.Finished(), 0) << backup.Output();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Finished(), 0);
    TServerProcess onTheCopy(folder.Path(), {"--listen", "127.0.0.1:0", "--database", "copy.sqlite"});
    EXPECT_NE(HttpGet(onTheCopy.Port(), Script + "5").Body.find("Ann"), std::string::npos) << "the copy holds the game";
}

TEST(ServerProgram, SendsABackupOfPostgresqlToPgDump)
{
    TempFolder folder;
    TServerProcess backup(folder.Path(), {"--backup", "copy.sqlite", "--database", "postgresql://blokkari@127.0.0.1/scores"});
    EXPECT_EQ(backup.Finished(), 2);
    EXPECT_TRUE(backup.Contains("back up a PostgreSQL database with pg_dump")) << backup.Output();
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "copy.sqlite"));
}

TEST(ServerProgram, AnswersTheRequestUnderWayAtSigtermThenClosesTheDatabase)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {"--listen=127.0.0.1:0", "--database=s.sqlite"});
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
    EXPECT_TRUE(server.Contains("stopped; the database is closed"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "s.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "s.sqlite-wal")) << "closed cleanly: the journal is folded in";
}

// A second signal cuts off the request under way, and still closes the database.
TEST(ServerProgram, StopsAtOnceAtASecondSignal)
{
    TempFolder folder;
    TServerProcess server(folder.Path(), {"--listen=127.0.0.1:0", "--database=s.sqlite"});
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
    EXPECT_TRUE(server.Contains("stopping now"));
    EXPECT_TRUE(server.Contains("stopped; the database is closed")) << server.Output();
}

TEST(ServerProgram, TakesThePostgresPasswordFromPgpasswordAndNeverShowsIt)
{
    TPostgres& postgres = TPostgres::Shared();
    const std::string database = postgres.NewDatabase();
    TempFolder folder;
    TServerProcess server(folder.Path(), {"--listen=127.0.0.1:0", "--database=" + postgres.Url(database, false)},
                          {"PGPASSWORD=" + postgres.Password()});
    const unsigned short port = server.Port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(HttpGet(port, UploadTarget("Cid", 70)).Status, 200);
    EXPECT_NE(HttpGet(port, Script + "5").Body.find("Cid"), std::string::npos);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Finished(), 0);
    EXPECT_TRUE(server.Contains("with the database postgresql://blokkari@127.0.0.1:")) << server.Output();
    EXPECT_FALSE(server.Contains(postgres.Password()));
    EXPECT_FALSE(server.Contains("hidden")) << "nor an e-mail address";

    // The password in the address works the same and is not shown either.
    TServerProcess second(folder.Path(), {"--listen=127.0.0.1:0", "--database=" + postgres.Url(database)});
    EXPECT_NE(HttpGet(second.Port(), Script + "5").Body.find("Cid"), std::string::npos);
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Finished(), 0);
    EXPECT_FALSE(second.Contains(postgres.Password()));
}

}
