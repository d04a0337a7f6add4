#include "rules/Upload.h"
#include "server/Protocol.h"
#include "support/ChildProcess.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/Namespaces.h"
#include "support/Postgres.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <unistd.h>

// Two servers on one PostgreSQL, each on a machine of its own (a network
// namespace), under load from a fourth machine while the database's packets
// are dropped and while the database restarts: every upload is answered,
// every one answered 200 is in the database, and both servers store again
// after each fault.

namespace {

using namespace std::chrono_literals;

const std::string Script = std::string(ScriptPath) + "?";
// Well past the server's own 5 s for a commit: a request unanswered by then
// was left hanging.
constexpr auto ClientTimeLimit = 15s;
constexpr int Clients = 4;
// Each client's loop ends at these at the latest, past the longest run the
// waits below allow.
constexpr int MostUploadsPerClient = 10000;
constexpr auto MostLoadTime = 240s;
constexpr auto Pause = 25ms;
// Rows each server is to store in a phase before the run moves on.
constexpr std::size_t Settled = 20;

// Where the run stands.
enum class TPhase { Normal, Cut, Rejoined, Restarting, Restarted };

struct TEndpoint {
    std::string Address;
    unsigned short Port = 0;
};

// One upload and its answer.
struct TOutcome {
    std::size_t Server = 0;
    TPhase Sent = TPhase::Normal;
    TPhase Answered = TPhase::Normal;
    std::string Name;
    // 0 when there was no answer.
    int Status = 0;
    // The answer's body, or why there was none.
    std::string Text;
};

std::string UploadTarget(const std::string& name, int score)
{
    const THighScoreEntry row = SignedEntry(name, "fleet@example.org", score, 2, {2022, 3, 4}, 5);
    return UploadCommonPart(Script, "5", "Fleet") + UploadEntryPart(row, "x");
}

bool WellAnswered(const TOutcome& outcome)
{
    return (outcome.Status == 200 && (outcome.Text == "Stored\n" || outcome.Text == "Already stored\n"))
        || (outcome.Status == 503 && outcome.Text == "Database unavailable\n");
}

// The first of the outcomes, for a failure's message.
std::string Described(const std::vector<const TOutcome*>& outcomes)
{
    if (outcomes.empty())
        return "none";
    const TOutcome& first = *outcomes.front();
    return first.Name + " to server " + std::to_string(first.Server + 1) + ": " + std::to_string(first.Status) + " "
        + first.Text;
}

std::string Tail(const std::string& text)
{
    return text.substr(text.size() - std::min<std::size_t>(text.size(), 3000));
}

// blokkari-server on a machine, listening on its address, its log in a file.
class TFleetServer {
public:
    TFleetServer(const TNamespace& machine, const std::string& database, const std::filesystem::path& log)
        : FAddress(machine.Address),
          FProcess(machine.Inside({BLOKKARI_SERVER_PROGRAM, "--listen", machine.Address + ":8080", "--database",
                                   database, "--uploads-per-minute", "0"}),
                   log)
    {
    }

    // Where "serving http://ADDRESS:PORT/" says, once it says so; port 0 when it does not.
    TEndpoint Endpoint()
    {
        static const std::regex serving("serving http://[^ ]*:(\\d+)/");
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            std::smatch match;
            const std::string log = FProcess.Output();
            if (std::regex_search(log, match, serving))
                return {FAddress, static_cast<unsigned short>(std::stoi(match[1]))};
            if (!FProcess.Running())
                break;
            std::this_thread::sleep_for(50ms);
        }
        return {FAddress, 0};
    }

    bool Running() { return FProcess.Running(); }
    std::string Log() const { return FProcess.Output(); }

private:
    std::string FAddress;
    TChildProcess FProcess;
};

// Clients on the load machine, each uploading new rows to the servers in
// turn on keep-alive connections, until stopped.
class TLoad {
public:
    TLoad(const std::string& machine, std::vector<TEndpoint> servers) : FMachine(machine), FServers(std::move(servers))
    {
        for (int client = 0; client < Clients; ++client)
            FClients.emplace_back([this, client] { Client(client); });
    }

    ~TLoad() { Stop(); }

    void Enter(TPhase phase) { FPhase = phase; }

    // Waits, at most the time, until each server answered the count of
    // requests sent in the phase with 200.
    bool WaitForEachServer(TPhase phase, std::size_t count, std::chrono::seconds limit)
    {
        std::unique_lock lock(FMutex);
        return FRecorded.wait_for(lock, limit, [&] {
            for (std::size_t server = 0; server < FServers.size(); ++server)
                if (Stored(server, phase) < count)
                    return false;
            return true;
        });
    }

    // Once every client's last request is answered.
    std::vector<TOutcome> Stop()
    {
        FStopping = true;
        for (std::thread& client : FClients)
            if (client.joinable())
                client.join();
        return FOutcomes;
    }

private:
    // Answers 200 to requests sent in the phase; under FMutex.
    std::size_t Stored(std::size_t server, TPhase phase) const
    {
        return static_cast<std::size_t>(std::count_if(FOutcomes.begin(), FOutcomes.end(), [&](const TOutcome& outcome) {
            return outcome.Server == server && outcome.Sent == phase && outcome.Status == 200;
        }));
    }

    void Client(int client)
    {
        try {
            const TInsideNamespace inside(FMachine);
            std::vector<std::unique_ptr<THttpConnection>> connections(FServers.size());
            const auto end = std::chrono::steady_clock::now() + MostLoadTime;
            for (int i = 0; i < MostUploadsPerClient && !FStopping && std::chrono::steady_clock::now() < end; ++i) {
                const std::size_t server = static_cast<std::size_t>(client + i) % FServers.size();
                const std::string name = "c" + std::to_string(client) + "u" + std::to_string(i);
                Record(Upload(connections[server], server, name, client * MostUploadsPerClient + i + 1));
                std::this_thread::sleep_for(Pause);
            }
        } catch (const std::exception& error) {
            Record({0, FPhase, FPhase, "", 0, error.what()});
        }
    }

    TOutcome Upload(std::unique_ptr<THttpConnection>& connection, std::size_t server, const std::string& name, int score)
    {
        TOutcome outcome{server, FPhase, FPhase, name, 0, ""};
        try {
            if (!connection)
                connection = std::make_unique<THttpConnection>(FServers[server].Address, FServers[server].Port,
                                                               ClientTimeLimit);
            const THttpAnswer answer = connection->Get(UploadTarget(name, score));
            outcome.Status = answer.Status;
            outcome.Text = answer.Body;
            if (answer.Header("connection") == "close")
                connection.reset();
        } catch (const std::runtime_error& error) {
            outcome.Text = error.what();
            connection.reset();
        }
        outcome.Answered = FPhase;
        return outcome;
    }

    void Record(TOutcome outcome)
    {
        {
            const std::lock_guard lock(FMutex);
            FOutcomes.push_back(std::move(outcome));
        }
        FRecorded.notify_all();
    }

    std::string FMachine;
    std::vector<TEndpoint> FServers;
    std::atomic<TPhase> FPhase = TPhase::Normal;
    std::atomic<bool> FStopping = false;
    std::mutex FMutex;
    std::condition_variable FRecorded;
    std::vector<TOutcome> FOutcomes;
    std::vector<std::thread> FClients;
};

// Every packet to or from the database's port vanishes, as when a cable is pulled.
void DropPackets(const TNamespace& machine, unsigned short port)
{
    const std::string number = std::to_string(port);
    const std::vector<std::string> commands{
        "add table inet fleet",
        "add chain inet fleet input { type filter hook input priority 0; }",
        "add chain inet fleet output { type filter hook output priority 0; }",
        "add rule inet fleet input tcp dport " + number + " drop",
        "add rule inet fleet output tcp sport " + number + " drop",
    };
    for (const std::string& command : commands)
        RunProgram(machine.Inside({"nft", command}));
}

void PassPackets(const TNamespace& machine)
{
    RunProgram(machine.Inside({"nft", "delete table inet fleet"}));
}

std::set<std::string> StoredNames(const TPostgres& postgres, const std::string& database)
{
    const std::vector<std::string> names = postgres.Column(database, "SELECT name FROM games");
    return {names.begin(), names.end()};
}

TEST(ServerFleet, StoresEveryUploadItAnsweredStoredWhileTheDatabaseIsCutOffAndRestarted)
{
    ASSERT_EQ(::geteuid(), 0u) << "needs root to make network namespaces";
    TNamespaceNetwork network;
    const TNamespace db = network.Add("db");
    const TNamespace server1 = network.Add("server1");
    const TNamespace server2 = network.Add("server2");
    const TNamespace loader = network.Add("load");
    // The test's own connections to the database come from the load machine too.
    const TInsideNamespace inside(loader.Name);
    TPostgres postgres({.Durable = true, .Namespace = db.Name, .Host = db.Address, .Clients = "10.213.0.0/16"});
    const std::string database = postgres.NewDatabase();
    const TempFolder logs;
    TFleetServer first(server1, postgres.Url(database), logs.Path() / "server1.log");
    TFleetServer second(server2, postgres.Url(database), logs.Path() / "server2.log");
    const std::vector<TEndpoint> servers{first.Endpoint(), second.Endpoint()};
    ASSERT_NE(servers[0].Port, 0) << Tail(first.Log());
    ASSERT_NE(servers[1].Port, 0) << Tail(second.Log());

    TLoad load(loader.Name, servers);
    ASSERT_TRUE(load.WaitForEachServer(TPhase::Normal, Settled, 30s)) << "stored before any fault";
    DropPackets(db, postgres.Port());
    load.Enter(TPhase::Cut);
    std::this_thread::sleep_for(8s);
    PassPackets(db);
    load.Enter(TPhase::Rejoined);
    EXPECT_TRUE(load.WaitForEachServer(TPhase::Rejoined, Settled, 60s)) << "stored again once the packets pass";
    load.Enter(TPhase::Restarting);
    postgres.Restart();
    load.Enter(TPhase::Restarted);
    EXPECT_TRUE(load.WaitForEachServer(TPhase::Restarted, Settled, 60s)) << "stored again after the restart";
    const std::vector<TOutcome> outcomes = load.Stop();

    const std::set<std::string> stored = StoredNames(postgres, database);
    std::vector<const TOutcome*> unanswered, lost;
    std::vector<std::size_t> cutOff(servers.size());
    for (const TOutcome& outcome : outcomes) {
        if (!WellAnswered(outcome))
            unanswered.push_back(&outcome);
        if (outcome.Status == 200 && !stored.contains(outcome.Name))
            lost.push_back(&outcome);
        if (outcome.Answered == TPhase::Cut && outcome.Status == 503)
            ++cutOff[outcome.Server];
    }
    EXPECT_EQ(unanswered.size(), 0u) << "of " << outcomes.size() << ", such as " << Described(unanswered);
    EXPECT_EQ(lost.size(), 0u) << "answered 200 but not in the database, such as " << Described(lost);
    EXPECT_GT(cutOff[0], 0u) << "server 1 answers 503 while the database is cut off";
    EXPECT_GT(cutOff[1], 0u) << "server 2 answers 503 while the database is cut off";
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(second.Running());
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "server 1:\n" << Tail(first.Log()) << "\nserver 2:\n" << Tail(second.Log());
}

}
