/*
 * Judges the network from the system's interface list alone. Nothing is sent, so a local network
 * without internet access counts too.
 */
#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine::net {

bool any_network(const std::vector<InterfaceInfo>& interfaces) {
    for (const InterfaceInfo& i : interfaces) {
        const bool up = (i.flags & IFF_UP) && (i.flags & IFF_RUNNING);
        if (up && !(i.flags & IFF_LOOPBACK) && (i.family == AF_INET || i.family == AF_INET6)) return true;
    }
    return false;
}

std::vector<InterfaceInfo> list_interfaces() {
    std::vector<InterfaceInfo> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    // getifaddrs gives one entry per address, so the same interface name can appear several times.
    for (const ifaddrs* a = list; a; a = a->ifa_next)
        out.push_back({a->ifa_name ? a->ifa_name : "", a->ifa_flags, a->ifa_addr ? a->ifa_addr->sa_family : 0});
    freeifaddrs(list);
    return out;
}

}  // namespace engine::net
