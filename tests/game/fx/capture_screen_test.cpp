// The game's K-key screenshot: numbering across presses and restarts, through a fake
// platform capture.

#include "game/fx/capture_screen.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/screen_capture.h"
#include "game/progress/pref_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

// Takes the place of the platform capture: no picture is made, and file names and multipliers are
// kept in call order.
class FakeCapture : public engine::ScreenCapture {
public:
    void capture(const std::string& file_name, int multiplier) override { taken.emplace_back(file_name, multiplier); }
    std::vector<std::pair<std::string, int>> taken;
};

// One run of the game: a world with the screenshot script on an object.
struct GameRun {
    // The store and the capture service are set before the script is added, and the step lets it
    // start, so num is ready when a test looks. A null capture registers no service. Both objects
    // must outlive the run, as the world gets only their addresses.
    explicit GameRun(engine::PrefStore& prefs, engine::ScreenCapture* capture) {
        world.set_prefs(&prefs);
        if (capture) world.set_service<engine::ScreenCapture>(capture);
        script = &world.create("Screenshots").add_component<CaptureScreen>();
        world.step(1.0f / 60);
    }
    void frame(bool k_pressed) {
        if (k_pressed) world.input().keys_down.push_back("K");
        world.step(1.0f / 60);
    }
    engine::World world;
    CaptureScreen* script = nullptr;
};

TEST(CaptureScreen, NumbersCountOnAcrossPressesAndRestarts) {
    auto prefs = engine::PrefStore::open_in_memory();
    FakeCapture capture;
    {
        GameRun run(*prefs, &capture);
        EXPECT_EQ(run.script->num, 1);
        run.frame(false);
        EXPECT_TRUE(capture.taken.empty());
        run.frame(true);
        // The preference holds the next number to use, not the last one used, so it is 2 once
        // Screenshot1.png is taken.
        EXPECT_EQ(prefs->get_int(keys::Screenshot, 0), 2);
        run.frame(true);  // the very next frame
        EXPECT_EQ(run.script->num, 3);
    }
    EXPECT_EQ(capture.taken,
              (std::vector<std::pair<std::string, int>>{{"Screenshot1.png", 4}, {"Screenshot2.png", 4}}));
    EXPECT_EQ(prefs->get_int(keys::Screenshot, 0), 3);

    // A new world on the same store goes on at 3, so no earlier file name is used again.
    GameRun later(*prefs, &capture);
    EXPECT_EQ(later.script->num, 3);
    later.frame(true);
    EXPECT_EQ(capture.taken.back(), (std::pair<std::string, int>{"Screenshot3.png", 4}));
}

TEST(CaptureScreen, WithNoScreenThePressIsLoggedAndStillNumbered) {
    auto prefs = engine::PrefStore::open_in_memory();
    prefs->set_int(keys::Screenshot, 7);
    std::vector<std::string> lines;
    // The lambda captures nothing, so the vector reaches it through the user pointer.
    engine::log::set_observer([](bool, std::string_view line,
                                 void* user) { static_cast<std::vector<std::string>*>(user)->emplace_back(line); },
                              &lines);
    GameRun run(*prefs, nullptr);
    run.frame(true);
    // The observer points at a local vector, so it has to be removed before the test returns.
    engine::log::set_observer(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Screenshot7.png not taken"), std::string::npos) << lines[0];
    EXPECT_EQ(prefs->get_int(keys::Screenshot, 0), 8);
}

}  // namespace
}  // namespace game
