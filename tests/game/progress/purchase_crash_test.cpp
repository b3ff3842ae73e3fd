// A game killed at random moments while it buys cars: every store it leaves holds the coins and
// the bought cars of the same purchase, never coins spent without the car.

#include "game/progress/pref_keys.h"
#include "game/progress/progress.h"

#include "tests/engine/prefs/test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace game {
namespace {

constexpr int start_coins = 1000000;

// Runs in the forked child and never returns: it ends by the kill, or by _exit, which skips the
// exit handlers and buffered output inherited from the test runner.
[[noreturn]] void buy_forever(const std::filesystem::path& file) {
    auto opened = engine::PrefStore::open(file);
    if (!opened) _exit(2);
    // Indexes cycle through 1 to 9, the single digits buy_car accepts besides 0. At a price of 1,
    // coins spent equal digits appended.
    for (int n = 0;; ++n) buy_car(*opened.store, 1 + n % 9, 1);
}

TEST(PurchaseCrash, EveryStoreLeftHoldsTheCoinsAndCarsOfOnePurchase) {
    engine::prefs_test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    {
        auto opened = engine::PrefStore::open(file);
        ASSERT_TRUE(opened) << opened.error;
        opened.store->set_int(keys::CoinsGame, start_coins);
    }
    std::mt19937 random(20261224u);
    std::uniform_int_distribution<int> delay_us(2000, 30000);
    int purchases_seen = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) buy_forever(file);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Reaping the child makes sure it is gone before the store is opened again.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        auto opened = engine::PrefStore::open(file);
        ASSERT_TRUE(opened) << "round " << round << ": " << opened.error;
        const engine::PrefStore& prefs = *opened.store;
        // The leading "0" is no purchase. Three purchases leave 4 characters, so bought is 3 and
        // the coins must be 999997.
        const int bought = int(prefs.get_string(keys::carSaved, "0").size()) - 1;
        ASSERT_EQ(prefs.get_int(keys::CoinsGame, 0), start_coins - bought)
            << "round " << round << ": coins and cars of different purchases";
        // A running total, since the store is kept from round to round.
        purchases_seen = bought;
    }
    EXPECT_GT(purchases_seen, 40) << "too few purchases got through to test anything";
}

}  // namespace
}  // namespace game
