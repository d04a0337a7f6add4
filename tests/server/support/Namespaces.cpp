/*
 * Builds a small network out of Linux network namespaces by running the ip tool: a hub holding a
 * bridge, and machines each joined to it by a veth pair. Names carry the process number, which
 * lets a later run recognise and delete what an ended process left behind. FNames lists the
 * namespaces made so far; it numbers the machines and drives the removal. TInsideNamespace moves
 * the calling thread into one of them for as long as the object lives.
 */
#include "support/Namespaces.h"

#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const std::string NamePrefix = "blokkari-fleet-";
const std::string Bridge = "br0";

void Ip(const std::string& namespaceName, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"ip", "-n", namespaceName});
    RunProgram(arguments);
}

// A namespace of ours whose process is gone.
bool Stale(const std::string& name)
{
    if (!name.starts_with(NamePrefix))
        return false;
    // The number ends at the next dash: "blokkari-fleet-4312-hub" gives 4312. A name without a
    // number gives 0 and is left alone.
    const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + NamePrefix.size()));
    // Signal 0 only asks whether the process exists. Other errors, such as EPERM for another
    // user's process, do not mean it is gone.
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveStale()
{
    // With the error code a missing folder gives an empty loop instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error))
        if (Stale(entry.path().filename().string()))
            RunProgram({"ip", "netns", "delete", entry.path().filename().string()});
}

int OpenNamespace(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("open " + path + ": " + std::strerror(errno));
    return descriptor;
}

void Enter(int descriptor, const std::string& name)
{
    // Changes the network of the calling thread only; other threads stay where they are.
    if (::setns(descriptor, CLONE_NEWNET) != 0)
        throw std::runtime_error("setns " + name + ": " + std::strerror(errno));
}

}

std::vector<std::string> TNamespace::Inside(const std::vector<std::string>& command) const
{
    std::vector<std::string> line{"ip", "netns", "exec", Name};
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

// The third number of the subnet stays within 1 to 254: process 4312 gives 4312 % 254 = 248, so
// "10.213.249.".
TNamespaceNetwork::TNamespaceNetwork()
    : FPrefix(NamePrefix + std::to_string(::getpid()) + "-"),
      FSubnet("10.213." + std::to_string(1 + ::getpid() % 254) + ".")
{
    RemoveStale();
    // The destructor does not run when a constructor throws, so what was made so far is removed
    // here.
    try {
        FHub = NewNamespace("hub");
        Ip(FHub, {"link", "add", Bridge, "type", "bridge"});
        Ip(FHub, {"link", "set", Bridge, "up"});
    } catch (...) {
        RemoveAll();
        throw;
    }
}

TNamespaceNetwork::~TNamespaceNetwork()
{
    RemoveAll();
}

std::string TNamespaceNetwork::NewNamespace(const std::string& role)
{
    const std::string name = FPrefix + role;
    RunProgram({"ip", "netns", "add", name});
    // Noted as soon as it exists, so that it is removed even if the next step fails.
    FNames.push_back(name);
    Ip(name, {"link", "set", "lo", "up"});
    return name;
}

TNamespace TNamespaceNetwork::Add(const std::string& role)
{
    // Read before NewNamespace extends the list. The hub is already in it, so the first machine
    // gets 2: address ending in .2 and port "veth2".
    const std::string host = std::to_string(FNames.size() + 1);
    TNamespace machine{NewNamespace(role), FSubnet + host};
    const std::string port = "veth" + host;
    // Creates both ends at once, one in the hub and the other as "eth0" in the machine. The port's
    // name must differ for each machine, as they all share the hub.
    Ip(FHub, {"link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", machine.Name});
    Ip(FHub, {"link", "set", port, "master", Bridge, "up"});
    Ip(machine.Name, {"address", "add", machine.Address + "/24", "dev", "eth0"});
    Ip(machine.Name, {"link", "set", "eth0", "up"});
    return machine;
}

// The machines first, the hub last; a name that will not go is left for the
// next run's clean-up of stale ones.
void TNamespaceNetwork::RemoveAll() noexcept
{
    for (auto name = FNames.rbegin(); name != FNames.rend(); ++name) {
        try {
            RunProgram({"ip", "netns", "delete", *name});
        } catch (...) {
        }
    }
    FNames.clear();
}

// The thread's own entry is opened, since setns works per thread, and before entering, so that the
// destructor can lead back.
TInsideNamespace::TInsideNamespace(const std::string& name) : FHome(OpenNamespace("/proc/thread-self/ns/net"))
{
    const int target = OpenNamespace("/run/netns/" + name);
    // The destructor will not run if entering fails, so both descriptors are closed here.
    try {
        Enter(target, name);
    } catch (...) {
        ::close(target);
        ::close(FHome);
        throw;
    }
    ::close(target);
}

TInsideNamespace::~TInsideNamespace()
{
    ::setns(FHome, CLONE_NEWNET);
    ::close(FHome);
}
