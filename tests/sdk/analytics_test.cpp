/*
 * Checks that analytics events reach both an in-memory list and a file with one JSON object per
 * line. The fixture gives each test its own world and a folder that does not exist yet, and reads
 * the file back through the engine's JSON parser. Events are listed as soon as they are sent, but
 * reach the file only once default_instance() has been called; until then they wait in a queue.
 * World steps between events make the frame and time stamps predictable.
 */
#include "sdk/analytics/analytics.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    // The random number keeps tests that run side by side apart. "data" sits one level below it,
    // so two levels are missing when the service starts.
    AnalyticsTest() {
        std::random_device seed;
        folder = std::filesystem::temp_directory_path() / ("dragrace-analytics-" + std::to_string(seed())) / "data";
    }
    // Removes the parent, the folder with the random number, and not just "data" inside it.
    ~AnalyticsTest() override { std::filesystem::remove_all(folder.parent_path()); }

    // A file that does not exist gives an empty list, which tests use to show that nothing was
    // delivered. A line that does not parse fails the test and is left out, while the lines after
    // it are still read.
    std::vector<engine::Value> lines() const {
        std::ifstream in(folder / "analytics.jsonl");
        std::vector<engine::Value> parsed;
        std::string line, error;
        while (std::getline(in, line)) {
            auto v = engine::parse_json(line, error);
            EXPECT_TRUE(v) << line << ": " << error;
            if (v) parsed.push_back(*v);
        }
        return parsed;
    }

    std::filesystem::path folder;
    engine::World world;
};

TEST_F(AnalyticsTest, EachEventIsOneJsonLineWithItsFields) {
    {
        sdk::Analytics analytics(world, folder);  // makes the missing folder
        EXPECT_EQ(world.service<sdk::Analytics>(), &analytics);
        analytics.default_instance();
        analytics.custom_event("level:1Started");
        // One step between the two events gives the second one frame 1 and real_time 0.5, where
        // the first has frame 0.
        world.step(0.5f);
        analytics.track_event("LevelProgression", "Complete", "Level1");
        ASSERT_EQ(analytics.events().size(), 2u);
        EXPECT_EQ(analytics.events(), lines());  // memory and file agree
    }
    EXPECT_EQ(world.service<sdk::Analytics>(), nullptr);
    // Read again after the service is destroyed, so the checks below are on what stays on disk.
    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(*written[0].find("kind"), engine::Value("custom"));
    EXPECT_EQ(*written[0].find("name"), engine::Value("level:1Started"));
    EXPECT_EQ(*written[0].find("frame"), engine::Value(0));
    EXPECT_EQ(*written[1].find("kind"), engine::Value("tracked"));
    EXPECT_EQ(*written[1].find("category"), engine::Value("LevelProgression"));
    EXPECT_EQ(*written[1].find("action"), engine::Value("Complete"));
    EXPECT_EQ(*written[1].find("label"), engine::Value("Level1"));
    EXPECT_EQ(*written[1].find("frame"), engine::Value(1));
    EXPECT_DOUBLE_EQ(written[1].find("real_time")->as_number(), 0.5);
}

TEST_F(AnalyticsTest, ASecondRunAppendsAndQuotesAreEscaped) {
    {
        // The inner scope ends the first service before the second is made on the same folder, as
        // when the game is started again.
        sdk::Analytics first(world, folder);
        first.default_instance();
        first.custom_event("first");
    }
    sdk::Analytics again(world, folder);
    again.default_instance();
    again.custom_event("say \"hi\"\n");
    const auto written = lines();
    // The newline inside the name has to be escaped: written raw, it would split the second event
    // over two lines and break the format.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(*written[1].find("name"), engine::Value("say \"hi\"\n"));
    EXPECT_EQ(again.events().size(), 1u);  // this run's events only
}

TEST_F(AnalyticsTest, EventsSentBeforeTheServiceIsUpAreDeliveredInOrderWhenItComesUp) {
    sdk::Analytics analytics(world, folder);
    analytics.custom_event("level:MenuStarted");
    world.step(0.5f);
    analytics.track_event("MainMenuEvents", "ButtonClick", "Play");
    analytics.record("ads", {{"event", "request"}});  // another channel's entry: listed, never delivered
    EXPECT_EQ(analytics.events().size(), 3u);  // listed at once
    // Three entries are listed but two are queued, since the "ads" record does not wait for
    // delivery.
    EXPECT_EQ(analytics.queued(), 2u);
    EXPECT_TRUE(lines().empty());              // nothing delivered yet
    analytics.default_instance();
    analytics.custom_event("after");
    const auto written = lines();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(*written[0].find("name"), engine::Value("level:MenuStarted"));
    EXPECT_EQ(*written[0].find("frame"), engine::Value(0));  // stamped when sent, not when delivered
    EXPECT_EQ(*written[1].find("label"), engine::Value("Play"));
    EXPECT_EQ(*written[2].find("name"), engine::Value("after"));
    EXPECT_EQ(analytics.queued(), 0u);
    analytics.default_instance();  // a second time delivers nothing twice
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(AnalyticsTest, TheDependencyCheckNamesWhatIsWrong) {
    sdk::Analytics analytics(world, folder);
    EXPECT_EQ(analytics.check_dependencies().get(), sdk::DependencyStatus::Available);
    // The sink's place taken by a folder: it cannot be written.
    std::filesystem::remove(folder / "analytics.jsonl");
    // The file had to go first, because a directory cannot be created where a file of that name
    // stands.
    std::filesystem::create_directories(folder / "analytics.jsonl");
    EXPECT_EQ(analytics.check_dependencies().get(), sdk::DependencyStatus::UnavailablePermission);
    // With the whole folder gone the same object reports a different status, so the check looks at
    // the disk on each call.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(analytics.check_dependencies().get(), sdk::DependencyStatus::UnavailableMissing);
    EXPECT_EQ(sdk::status_name(sdk::DependencyStatus::UnavailablePermission), "UnavailablePermission");
}

}  // namespace
