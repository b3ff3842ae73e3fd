// A won level's progress survives the game being killed at any moment: the real game, headless,
// is killed at random times while it plays level 1 to a win, and each time the store it leaves
// holds one of the states a win passes through, never a part of one event's writes.
//
// DRAGRACE_WIN_KILLS sets the number of kills (default 40; scripts/win_crash runs the long form).

#include "engine/prefs/pref_store.h"
#include "game/progress/pref_keys.h"
#include "tests/engine/prefs/test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace keys = game::keys;
using engine::PrefStore;
using engine::prefs_test::TempDir;
using Clock = std::chrono::steady_clock;

// Level 1 from fresh progress, won by the perfect bot, played on past the director's own end step.
constexpr const char* win_script = R"(set GameManager.Enemy_Index 1
load 1
frames 1
bot perfect
until GameManager.GameOver == true timeout 40
until active Canvas/LevelComplete timeout 8
wait 2
)";

// Level "1" is build index 2: its best time is "2 race_Time".
const std::string best_key = keys::best_time_key(2);

// The states a win passes through, in order: the coins at the crossing, then the panel's best
// time and the unlock together.
enum class State { Nothing, Coins, CoinsAndBest, Everything };
constexpr std::array<const char*, 4> state_names{"nothing", "coins", "coins and best time", "everything"};

// The state the store holds, or an explanation when it holds none of them.
std::optional<State> classify(const PrefStore& prefs, std::string& why) {
    const bool coins = prefs.has_key(keys::CoinsGame), best = prefs.has_key(best_key);
    const bool unlock = prefs.has_key(keys::LevelsUnlocked), place = prefs.has_key(keys::Player_Position),
               cars = prefs.has_key(keys::Cars);
    why.clear();
    for (const auto& entry : prefs.entries())
        if (entry.key != keys::CoinsGame && entry.key != best_key && entry.key != keys::LevelsUnlocked &&
            entry.key != keys::Player_Position && entry.key != keys::Cars)
            why += " unexpected key \"" + entry.key + "\";";
    if (coins && prefs.get_int(keys::CoinsGame, 0) != 200) why += " CoinsGame is not 200;";
    if (best && !(prefs.get_float(best_key, 0) > 0 && prefs.get_float(best_key, 30) < 30)) why += " a bad best time;";
    if (unlock && prefs.get_int(keys::LevelsUnlocked, 0) != 2) why += " LevelsUnlocked is not 2;";
    if (place && prefs.get_int(keys::Player_Position, 0) != 1) why += " Player_Position is not 1;";
    if (cars && prefs.get_int(keys::Cars, 0) != 2) why += " Cars is not 2;";
    if (!why.empty()) return std::nullopt;
    if (unlock != place || unlock != cars) {
        why = " the unlock is split";
        return std::nullopt;
    }
    if (!coins && !best && !unlock) return State::Nothing;
    if (coins && !best && !unlock) return State::Coins;
    if (coins && best && !unlock) return State::CoinsAndBest;
    if (coins && best && unlock) return State::Everything;
    why = std::string(" coins ") + (coins ? "in" : "out") + ", best time " + (best ? "in" : "out") + ", unlock " +
          (unlock ? "in" : "out");
    return std::nullopt;
}

pid_t start_game(const std::filesystem::path& script, const std::filesystem::path& data) {
    const pid_t child = fork();
    if (child != 0) return child;
    // The game's own output is not what this test reads.
    if (FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    if (FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    execl(DRAGRACE_EXE, DRAGRACE_EXE, "--headless", "--script", script.c_str(), "--data-dir", data.c_str(), "--seed",
          "1", "--bundle", DRAGRACE_GAMEPLAY_BUNDLE, static_cast<char*>(nullptr));
    _exit(127);
}

int kills_wanted() {
    const char* text = std::getenv("DRAGRACE_WIN_KILLS");
    const int n = text ? std::atoi(text) : 40;
    return n > 0 ? n : 40;
}

TEST(WinCrash, AKilledGameKeepsOneOfTheStatesOfAWinNeverAPartOfOneEvent) {
    TempDir dir;
    const auto script = dir / "win.script";
    std::ofstream(script) << win_script;
    const auto data = dir / "data";

    // Unkilled runs give the length of a run (the shortest of three: the first pays for cold
    // caches), and show that a win ends with everything saved.
    auto length = Clock::duration::max();
    int status = 0;
    for (int run = 0; run < 3; ++run) {
        std::filesystem::remove_all(data);
        const auto began = Clock::now();
        const pid_t whole = start_game(script, data);
        ASSERT_GT(whole, 0);
        ASSERT_EQ(waitpid(whole, &status, 0), whole);
        length = std::min(length, Clock::now() - began);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the won level's script failed";
    }
    {
        auto opened = PrefStore::open(data / "prefs.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        std::string why;
        EXPECT_EQ(classify(*opened.store, why), State::Everything) << why;
    }

    const int kills = kills_wanted();
    std::mt19937 random(20261224u);
    // Every other kill anywhere in the run and a little past its end; the others in its last
    // third, where the race ends and the writes come.
    const long long length_us = std::chrono::duration_cast<std::chrono::microseconds>(length).count();
    std::uniform_int_distribution<long long> anywhere_us(0, length_us * 11 / 10),
        late_us(length_us * 2 / 3, length_us * 21 / 20);
    std::array<int, 4> seen{};
    int finished = 0;
    for (int round = 0; round < kills; ++round) {
        std::filesystem::remove_all(data);
        const pid_t game = start_game(script, data);
        ASSERT_GT(game, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(round % 2 ? late_us(random) : anywhere_us(random)));
        kill(game, SIGKILL);
        ASSERT_EQ(waitpid(game, &status, 0), game);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": the script failed";
            ++finished;
        }
        if (!std::filesystem::exists(data / "prefs.sqlite")) {
            ++seen[std::size_t(State::Nothing)];  // killed before the store was made
            continue;
        }
        engine::prefs_test::LogCapture log;
        auto opened = PrefStore::open(data / "prefs.sqlite");
        ASSERT_TRUE(opened) << "round " << round << ": " << opened.error;
        ASSERT_TRUE(opened.set_aside.empty()) << "round " << round << ": damaged, set aside as " << opened.set_aside;
        ASSERT_TRUE(log.errors().empty()) << "round " << round << ": " << log.errors().front();
        std::string why;
        const std::optional<State> state = classify(*opened.store, why);
        ASSERT_TRUE(state) << "round " << round << ": a state no win passes through:" << why;
        ++seen[std::size_t(*state)];
    }
    std::cout << "[ figures  ] " << kills << " kills (" << finished << " after the run had ended):";
    for (std::size_t s = 0; s < seen.size(); ++s) std::cout << ' ' << state_names[s] << ' ' << seen[s] << ';';
    std::cout << '\n';
}

}  // namespace
