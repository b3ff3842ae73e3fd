/*
 * Tests the rule that decides from a list of network interfaces whether a network is there, first
 * with made-up lists, then with the machine's own interfaces and with a forced offline switch.
 */
#include "engine/net/reachability.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

using engine::net::any_network;
using engine::net::InterfaceInfo;

// Both bits are required; the eth0 cases below that carry just one of them expect false.
constexpr unsigned up = IFF_UP | IFF_RUNNING;

TEST(Reachability, AnInterfaceOtherThanLoopbackMustBeUpWithAnAddress) {
    struct Case {
        std::vector<InterfaceInfo> interfaces;
        bool reachable;
    };
    const Case cases[] = {
        {{}, false},
        {{{"lo", up | IFF_LOOPBACK, AF_INET}, {"lo", up | IFF_LOOPBACK, AF_INET6}}, false},
        {{{"eth0", IFF_UP, AF_INET}}, false},            // cable out: up but not running
        {{{"eth0", IFF_RUNNING, AF_INET}}, false},       // switched off
        {{{"eth0", up, AF_PACKET}}, false},              // link only, no address
        {{{"eth0", up, AF_INET}}, true},
        {{{"wlan0", up, AF_INET6}}, true},
        {{{"lo", up | IFF_LOOPBACK, AF_INET}, {"rmnet0", up, AF_INET}}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(any_network(cases[i].interfaces), cases[i].reachable) << i;
}

TEST(Reachability, ForcedOfflineIsNeverReachable) {
    engine::net::Reachability reachability;
    // Taken from the machine and not fixed, so the test holds with or without a network, provided
    // that does not change while it runs.
    const bool machine = any_network(engine::net::list_interfaces());
    EXPECT_EQ(reachability.reachable(), machine);
    reachability.force_offline(true);
    EXPECT_FALSE(reachability.reachable());
    reachability.force_offline(false);
    EXPECT_EQ(reachability.reachable(), machine);
}

TEST(Reachability, ListsTheLoopbackInterface) {
    bool loopback = false;
    for (const InterfaceInfo& i : engine::net::list_interfaces()) loopback = loopback || (i.flags & IFF_LOOPBACK);
    EXPECT_TRUE(loopback);
}

}  // namespace
