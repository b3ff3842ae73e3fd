// The exit prompt over a race and the rate-us popup over the menu in a real window, through
// tests/app/window_prompts.script, in English and in Arabic. The screenshots stay in the build
// folder (window_shots_prompts/) for people to look at; the test checks in them what a person
// would check: the prompt covers its place and dims the race around it, and the Arabic
// pictures differ from the English ones where the words are.

#include "tests/app/window_fixture.h"

#include "engine/ui/image.h"
#include "game/services/sc_manager.h"
#include "sdk/ads/ad_network.h"

#include <gtest/gtest.h>

namespace {

using engine::Pixels;
using namespace test_support;

class WindowPrompts : public WindowGame {
protected:
    WindowPrompts() : WindowGame(WINDOW_PROMPTS_SHOTS_DIR) {}

    std::string sprite(const std::string& path) const {
        const engine::GameObject* o = runtime->world.find(path);
        const auto* image = o ? o->get_component<engine::Image>() : nullptr;
        return image ? image->sprite : "<no image at " + path + ">";
    }
};

// The mean brightness of an area (0..765).
double brightness(const Pixels& p, Area a) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, a.y0); y < std::min(p.height, a.y1); y += 2)
        for (int x = std::max(0, a.x0); x < std::min(p.width, a.x1); x += 2) {
            const Rgb c = at(p, x, y);
            sum += c.r + c.g + c.b;
            ++n;
        }
    return n ? sum / n : 0;
}

TEST_F(WindowPrompts, ExitPromptOverARaceAndRateUsInEnglishAndArabic) {
    start("");
    if (IsSkipped() || HasFatalFailure()) return;
    runtime->prefs->set_int("LevelsUnlocked", 2);
    // The prompts' own pictures, with no ads over them: consent answered before, no ad network.
    runtime->prefs->set_int("showConsent", 1);
    runtime->world.set_service<sdk::AdNetwork>(nullptr);
    std::string error;
    ASSERT_TRUE(runtime->load_first_scene("Menu", error)) << error;

    run_script("window_prompts.script");
    if (HasFatalFailure()) return;
    // The menu opens in English each time; the popup follows the language chosen since.
    ASSERT_TRUE(game::SC_Manager::SC_Instance);
    game::SC_Manager::SC_Instance->RateUsPanelEvent();
    run_script("window_prompts_rate_ar.script");
    if (HasFatalFailure()) return;
    const engine::World& world = runtime->world;

    const Pixels race = shot("race_en.png"), exit_en = shot("exit_en.png"), exit_ar = shot("exit_ar.png");
    const Pixels rate_en = shot("rate_en.png"), rate_ar = shot("rate_ar.png");
    ASSERT_EQ(exit_en.width, 1024);
    ASSERT_EQ(exit_en.height, 576);

    // The prompt's window covers the middle of the race; the race around it is dimmed.
    const Area box = area_of(world, "ExitPrompt/Panel/Window");
    EXPECT_GT(changed(race, exit_en, box), 0.3);
    const Area left_strip{0, 0, box.x0 - 20, 576};
    EXPECT_LT(brightness(exit_en, left_strip), brightness(race, left_strip) * 0.75);

    // The Arabic prompt shows other words where the English one has them.
    EXPECT_GT(changed(exit_en, exit_ar, box), 0.03);
    EXPECT_GT(changed(exit_en, exit_ar, area_of(world, "ExitPrompt/Panel/Window/Btn_Yes")), 0.03);

    // The popup over the menu, in both languages.
    const Area popup = area_of(world, "RateUs/Root/Panel");
    EXPECT_GT(colours(rate_en, popup), 8);
    // The Arabic panel (its page painted once the language changed) is drawn as brightly.
    EXPECT_NEAR(brightness(rate_ar, popup) / brightness(rate_en, popup), 1.0, 0.15);
    EXPECT_GT(changed(rate_en, rate_ar, popup), 0.03);
    EXPECT_GT(changed(rate_en, rate_ar, area_of(world, "RateUs/Root/Panel/Btn_Rate")), 0.03);
    EXPECT_EQ(sprite("RateUs/Root/Panel"), "panel_rate_us.ar");
    EXPECT_EQ(sprite("ExitPrompt/Panel/Window"), "panel_exit.ar");
}

}  // namespace
