#pragma once
// Whether the device has a network: some interface other than loopback is up and running with an
// IPv4 or IPv6 address. A switch forces the answer to "none" (tests, an offline setting).

#include <string>
#include <vector>

namespace engine::net {

struct InterfaceInfo {
    std::string name;
    unsigned flags = 0;  // IFF_* bits
    int family = 0;      // AF_INET, AF_INET6, or another
};

// The rule on a given list, so it can be checked without the machine's own interfaces.
bool any_network(const std::vector<InterfaceInfo>& interfaces);
// The machine's interfaces from getifaddrs; empty if they cannot be listed.
std::vector<InterfaceInfo> list_interfaces();

class Reachability {
public:
    bool reachable() const { return !forced_offline_ && any_network(list_interfaces()); }
    void force_offline(bool offline) { forced_offline_ = offline; }
    bool forced_offline() const { return forced_offline_; }

private:
    bool forced_offline_ = false;
};

}  // namespace engine::net
