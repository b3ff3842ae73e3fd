/*
 * Drives three small screen components in a bare world, stepped with a fixed frame, and reads back
 * what they left on their objects. The hint routine is started by name and needs frames to run out
 * its wait, the level page does its work when it is activated, and the icon turns a little in each
 * step. The page's lists must therefore be filled while it is still inactive. Table cases build a
 * world of their own, so no label, pref or clock setting carries over between them.
 */
#include "game/race_ui/hint_loading.h"
#include "game/race_ui/level_checker.h"
#include "game/race_ui/rotate_loading.h"

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progress/pref_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float dt = 0.02f;

// Adding 0.5 before the cut to int rounds to the nearest frame count, so a quotient a hair below a
// whole number does not lose a frame: 2.96 s gives 148 steps.
void run(engine::World& world, double seconds) {
    for (int i = 0, n = int(seconds / dt + 0.5); i < n; ++i) world.step(dt);
}

// One hint per start, 3 s later: the next in order (starting over after the last) or a random one;
// on a paused game the wait runs on the real clock.
TEST(HintLoading, ShowsOneHintThreeSecondsAfterItsStart) {
    struct Case {
        bool linear;
        int index_before;
        float time_scale;
        std::string text;  // "" : left as it was
        int index_after;
    };
    // From the last hint (index 2) a start shows nothing and leaves -1; from -1 the next start
    // shows hint 0. Going round the list thus costs one start without a hint.
    const std::vector<Case> cases = {
        {true, 0, 1, "B", 1},
        {true, 2, 1, "", -1},
        {true, -1, 1, "A", 0},
        {true, 0, 0, "B", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index_before) + " at scale " + std::to_string(c.time_scale));
        engine::World world;
        world.time().scale = c.time_scale;
        engine::GameObject& screen = world.create("Hint");
        auto& label = screen.add_component<engine::Text>();
        auto& hint = screen.add_component<game::hintLoading>();
        hint.hints = {"A", "B", "C"};
        hint.hint_text = &label;
        hint.hintsIndex = c.index_before;
        hint.isLinear = c.linear;
        hint.start_routine("ShowHints");
        // 148 frames end at 2.96 s, just short of the wait, and the three below reach 3.02 s, just
        // past it.
        run(world, 2.96);
        EXPECT_EQ(label.text, "");
        run(world, 0.06);
        EXPECT_EQ(label.text, c.text);
        // Where the expected text is empty the label looks the same before and after, so only the
        // index proves that the routine ran.
        EXPECT_EQ(hint.hintsIndex, c.index_after);
    }
}

TEST(HintLoading, ARandomHintIsOneOfTheHints) {
    // The fixed seed makes the draws the same on each run.
    engine::seed_default_random(5);
    engine::World world;
    engine::GameObject& screen = world.create("Hint");
    auto& label = screen.add_component<engine::Text>();
    auto& hint = screen.add_component<game::hintLoading>();
    hint.hints = {"A", "B", "C"};
    hint.hint_text = &label;
    std::vector<bool> seen(3);
    for (int i = 0; i < 40; ++i) {
        hint.start_routine("ShowHints");
        // 152 frames outlast the 3 s wait, so one routine has finished before the next starts.
        run(world, 3.04);
        // These two must be ASSERTs: they leave the test before a bad index reaches the lists
        // below.
        ASSERT_GE(hint.hintsIndex, 0);
        ASSERT_LT(hint.hintsIndex, 3);
        EXPECT_EQ(label.text, hint.hints[std::size_t(hint.hintsIndex)]);
        seen[std::size_t(hint.hintsIndex)] = true;
    }
    EXPECT_EQ(seen, std::vector<bool>(3, true));
}

// The first "LevelsUnlocked" buttons take touches and show no lock; more unlocked levels than
// buttons open them all.
TEST(LevelChecker, OpensTheUnlockedLevelsEachTimeItIsShown) {
    struct Case {
        int unlocked;  // 0: absent
        int open;
    };
    // A missing pref still opens the first level, and 9 unlocked levels are cut to the 5 buttons.
    for (const Case c : {Case{0, 1}, Case{3, 3}, Case{9, 5}}) {
        SCOPED_TRACE(c.unlocked);
        engine::World world;
        auto prefs = engine::PrefStore::open_in_memory();
        world.set_prefs(prefs.get());
        if (c.unlocked) prefs->set_int(game::keys::LevelsUnlocked, c.unlocked);
        engine::GameObject& page = world.create("Levels");
        page.set_active(false);
        auto& checker = page.add_component<game::LevelChecker>();
        for (int i = 0; i < 5; ++i) {
            engine::GameObject& button = world.create("Level" + std::to_string(i), &page);
            button.add_component<engine::Image>();
            checker.Levels.push_back(&button);
            checker.Levels_Lock.push_back(&world.create("Lock" + std::to_string(i), &page));
        }
        checker.Levels_Lock.pop_back();  // a lock list one short is no fault
        page.set_active(true);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(checker.Levels[std::size_t(i)]->get_component<engine::Image>()->raycast_target, i < c.open) << i;
            // The last button has no entry in the lock list, so index 4 must not be read. With 3
            // unlocked, locks 0 to 2 are hidden and lock 3 shows.
            if (i < 4) {
                EXPECT_EQ(checker.Levels_Lock[std::size_t(i)]->active_self(), i >= c.open) << i;
            }
        }
    }
}

// The turn is per frame: the same number of frames turns as far at any frame rate.
TEST(RotateLoading, TurnsBySpeedOver75DegreesEachFrame) {
    // Speed 150 over 75 is 2 degrees a frame, so ten frames give 20 degrees whether they last a
    // third or a twelfth of a second.
    for (const float frame : {1.0f / 30, 1.0f / 120}) {
        engine::World world;
        engine::GameObject& icon = world.create("Icon");
        icon.add_component<game::RotateLoading>().speed = 150;
        for (int i = 0; i < 10; ++i) world.step(frame);
        EXPECT_NEAR(icon.transform().local_euler_angles().z, 20, 1e-3f);
    }
}

}  // namespace
