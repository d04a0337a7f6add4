#pragma once

#include <string>
#include <vector>

// One machine of a TNamespaceNetwork: a network namespace with one address.
struct TNamespace {
    std::string Name;
    // Its IPv4 address on the network, such as "10.213.7.2".
    std::string Address;

    // The command line that runs the command inside it (`ip netns exec`).
    std::vector<std::string> Inside(const std::vector<std::string>& command) const;
};

// Network namespaces of this process's own, as machines on one network: each
// joined by a veth pair to a bridge in a hub namespace of the network's own,
// addressed in 10.213.N.0/24 (N from the process id), with lo up. Nothing is
// added to the host's namespace. All are removed when the instance goes; those
// a crashed run left behind (a dead process id in the name) when the next one
// starts. Needs root.
class TNamespaceNetwork {
public:
    TNamespaceNetwork();
    ~TNamespaceNetwork();
    TNamespaceNetwork(const TNamespaceNetwork&) = delete;
    TNamespaceNetwork& operator=(const TNamespaceNetwork&) = delete;

    // A new machine; the role is the end of its namespace's name.
    TNamespace Add(const std::string& role);

private:
    std::string NewNamespace(const std::string& role);
    void RemoveAll() noexcept;

    std::string FPrefix;
    std::string FSubnet;
    std::string FHub;
    // Hub first.
    std::vector<std::string> FNames;
};

// The calling thread is in the named network namespace while this lives:
// sockets it opens meanwhile belong there. Programs it starts are too.
class TInsideNamespace {
public:
    explicit TInsideNamespace(const std::string& name);
    ~TInsideNamespace();
    TInsideNamespace(const TInsideNamespace&) = delete;
    TInsideNamespace& operator=(const TInsideNamespace&) = delete;

private:
    int FHome = -1;
};
