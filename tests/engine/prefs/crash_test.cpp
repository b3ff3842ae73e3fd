// A process that is killed at any moment keeps every write that had returned, and its store opens
// without damage afterwards.

#include "engine/prefs/pref_store.h"

#include "tests/engine/prefs/test_support.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace engine {
namespace {

using prefs_test::LogCapture;
using prefs_test::TempDir;

// The writer's progress in step n: an int, a float and a string, written in that order.
constexpr const char* counter_key = "counter";
constexpr const char* float_key = "3 race_Time";
constexpr const char* text_key = "carSaved";

float float_for(int n) { return static_cast<float>(n) * 0.25f; }
std::string text_for(int n) {
    return std::to_string(n) + ":" + std::string(static_cast<std::size_t>(n % 1500), '#');
}

// What the writer reports after each write has returned: which of the three it was, and n.
struct Report {
    std::int32_t kind;  // 0 counter, 1 float, 2 text
    std::int32_t step;
};

[[noreturn]] void run_writer(const std::filesystem::path& file, int report_fd) {
    auto opened = PrefStore::open(file);
    if (!opened) _exit(2);
    PrefStore& prefs = *opened.store;
    for (int n = prefs.get_int(counter_key, 0) + 1;; ++n) {
        prefs.set_int(counter_key, n);
        Report report{0, n};
        if (write(report_fd, &report, sizeof report) != sizeof report) _exit(3);
        prefs.set_float(float_key, float_for(n));
        report.kind = 1;
        if (write(report_fd, &report, sizeof report) != sizeof report) _exit(3);
        prefs.set_string(text_key, text_for(n));
        report.kind = 2;
        if (write(report_fd, &report, sizeof report) != sizeof report) _exit(3);
    }
}

// Reads reports until `deadline` (or until the pipe is closed when `deadline` is empty), keeping
// the last step reported for each kind.
void collect(int fd, std::array<int, 3>& last,
             std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::string buffer;
    for (;;) {
        int timeout_ms = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            timeout_ms = static_cast<int>(left.count());
        }
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, timeout_ms) <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(got));
        std::size_t used = 0;
        for (; used + sizeof(Report) <= buffer.size(); used += sizeof(Report)) {
            Report report{};
            std::memcpy(&report, buffer.data() + used, sizeof report);
            last.at(static_cast<std::size_t>(report.kind)) = report.step;
        }
        buffer.erase(0, used);
    }
}

// Runs `writer` in a child process for `life`, kills it, and collects what it reported.
// Returns false (with a test failure) when the child could not be started or ended otherwise.
bool live_and_kill(void (*writer)(const std::filesystem::path&, int), const std::filesystem::path& file,
                   std::chrono::microseconds life, std::array<int, 3>& last) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        close(pipe_fds[0]);
        writer(file, pipe_fds[1]);
        _exit(4);
    }
    close(pipe_fds[1]);
    collect(pipe_fds[0], last, std::chrono::steady_clock::now() + life);
    kill(child, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(child, &status, 0) == child;
    collect(pipe_fds[0], last, std::nullopt);
    close(pipe_fds[0]);
    if (!reaped || !WIFSIGNALED(status)) {
        ADD_FAILURE() << "the writer exited with " << WEXITSTATUS(status);
        return false;
    }
    return true;
}

TEST(PrefStoreCrash, AKilledWriterLosesNoReturnedWriteAndLeavesNoDamage) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    std::mt19937 random(20240611u);
    // Mostly short lives, so that kills land during opening as well as in the write loop.
    std::uniform_int_distribution<int> delay_us(0, 60000);
    std::array<int, 3> last{0, 0, 0};
    int rounds_with_writes = 0;

    for (int round = 0; round < 40; ++round) {
        const std::array<int, 3> before = last;
        ASSERT_TRUE(live_and_kill(run_writer, file, std::chrono::microseconds(delay_us(random)), last))
            << "round " << round;
        if (last != before) ++rounds_with_writes;

        LogCapture log;
        auto opened = PrefStore::open(file);
        ASSERT_TRUE(opened) << "round " << round << ": " << opened.error;
        ASSERT_TRUE(opened.set_aside.empty()) << "round " << round << ": set aside as " << opened.set_aside;
        ASSERT_TRUE(log.errors().empty()) << "round " << round << ": " << log.errors().front();

        const PrefStore& prefs = *opened.store;
        const int counter = prefs.get_int(counter_key, 0);
        const float stored_float = prefs.get_float(float_key, 0.0f);
        const std::string text = prefs.get_string(text_key, text_for(0));
        EXPECT_GE(counter, last[0]) << "round " << round;
        EXPECT_GE(stored_float, float_for(last[1])) << "round " << round;
        // Writes land in order: the float is never from a later step than the counter, nor the
        // text than the float. (Across kills they may lag by several steps: a writer killed
        // between its float and its text leaves the text behind, and the next one starts
        // from the counter.)
        const int float_step = static_cast<int>(stored_float / 0.25f);
        EXPECT_EQ(stored_float, float_for(float_step));
        const int text_step = std::stoi(text);
        EXPECT_EQ(text, text_for(text_step)) << "round " << round << ": a torn string";
        EXPECT_GE(text_step, last[2]) << "round " << round;
        EXPECT_LE(float_step, counter) << "round " << round;
        EXPECT_LE(text_step, float_step) << "round " << round;
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_GE(rounds_with_writes, 10) << "too few rounds got as far as writing to test anything";
    for (const std::string& name : dir.listing()) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}

// A purchase in each step: the coins go down and a car goes in, in one batch.
[[noreturn]] void run_batch_writer(const std::filesystem::path& file, int report_fd) {
    auto opened = PrefStore::open(file);
    if (!opened) _exit(2);
    PrefStore& prefs = *opened.store;
    for (int n = prefs.get_int(counter_key, 0) + 1;; ++n) {
        {
            PrefStore::Batch purchase(prefs);
            prefs.set_int("CoinsGame", 1000000 - n);
            prefs.set_string(text_key, text_for(n));
            prefs.set_int(counter_key, n);
        }
        const Report report{0, n};
        if (write(report_fd, &report, sizeof report) != sizeof report) _exit(3);
    }
}

TEST(PrefStoreCrash, AKilledBatchLeavesAllItsKeysOrNone) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    std::mt19937 random(20261224u);
    std::uniform_int_distribution<int> delay_us(0, 40000);
    std::array<int, 3> last{0, 0, 0};
    int rounds_with_writes = 0;
    for (int round = 0; round < 40; ++round) {
        const int before = last[0];
        ASSERT_TRUE(live_and_kill(run_batch_writer, file, std::chrono::microseconds(delay_us(random)), last))
            << "round " << round;
        if (last[0] != before) ++rounds_with_writes;

        auto opened = PrefStore::open(file);
        ASSERT_TRUE(opened) << "round " << round << ": " << opened.error;
        const PrefStore& prefs = *opened.store;
        const int step = prefs.get_int(counter_key, 0);
        EXPECT_GE(step, last[0]) << "round " << round << ": a returned batch was lost";
        EXPECT_EQ(prefs.get_int("CoinsGame", 1000000), 1000000 - step) << "round " << round;
        EXPECT_EQ(prefs.get_string(text_key, text_for(0)), text_for(step)) << "round " << round;
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_GE(rounds_with_writes, 10) << "too few rounds got as far as writing to test anything";
}

}  // namespace
}  // namespace engine
