// The ads of a race, as the ad network's journal and the analytics list record them: the pause
// interstitial and banner one frame after the pause button, the win's interstitial and banner
// 0.5 s of real time after the level is won (even with the game at time scale 0) and then
// "Complete", "Failed" before the loss's ads, and the banner of each way out of the level.

#include "tests/app/headless_game.h"

#include "engine/ui/rect_transform.h"
#include "game/race/game_manager.h"
#include "game/services/ads_manager.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using ::testing::ElementsAre;

class AdsTimeline : public test_support::HeadlessGame {
protected:
    // Consent given on an earlier start; the ads are loaded when the level starts.
    void start_level(int level, const char* bot) {
        start();
        run("set pref.int.showConsent 1\nset pref.int.setConsent 1\nload Menu\nframes 2\nwait 1.5\n"
            "expect @HouseAdLayer.interstitial_ready == true\n"
            "set GameManager.Car_Index 0\nset GameManager.Enemy_Index " + std::to_string(level) +
            "\nload " + std::to_string(level) + "\nframes 1\nbot " + bot +
            "\nuntil TriggerSystem.Timer == true timeout 10\n");
    }
    // The listed events (ads and tracked) after `since`, as short lines with their frames.
    struct Line {
        std::string what;
        std::int64_t frame;
        double real_time;
    };
    std::vector<Line> since(std::size_t first) const {
        std::vector<Line> out;
        const auto& all = runtime->analytics->events();
        for (std::size_t i = first; i < all.size(); ++i) {
            const engine::Value& e = all[i];
            const std::string kind = e.find("kind")->as_string();
            std::string what;
            if (kind == "ads")
                what = e.find("event")->as_string() + " " + e.find("format")->as_string() +
                       (e.find("placement") ? " " + e.find("placement")->as_string() : "");
            else if (kind == "tracked")
                what = e.find("action")->as_string();
            else
                continue;
            out.push_back({what, e.find("frame")->as_int(), e.find("real_time")->as_number()});
        }
        return out;
    }
    static std::vector<std::string> whats(const std::vector<Line>& lines) {
        std::vector<std::string> out;
        for (const Line& l : lines)
            if (l.what.rfind("request", 0) != 0 && l.what.rfind("loaded", 0) != 0) out.push_back(l.what);
        return out;
    }
    std::size_t mark() const { return runtime->analytics->events().size(); }
};

TEST_F(AdsTimeline, PauseAdsComeOneFrameAfterThePauseAndTheWinsHalfASecondAfterTheWin) {
    start_level(1, "perfect");
    run("wait 1\n");
    std::size_t at = mark();
    const std::int64_t paused_at = frame();
    run("click Canvas/Btn_Pause\nframes 1\n");
    auto pause = since(at);
    EXPECT_THAT(whats(pause), ElementsAre("Pause", "show interstitial OnPause", "show banner OnPause"));
    for (const Line& l : pause) EXPECT_EQ(l.frame, paused_at + 1) << l.what;

    // The interstitial's close button comes after 3 s; closing it asks for the next one.
    run("expect active HouseAds/Interstitial\nexpect inactive HouseAds/Interstitial/Close\nwait 3.1\n"
        "click HouseAds/Interstitial/Close\nexpect inactive HouseAds/Interstitial\nexpect time.scale == 0\n");
    EXPECT_EQ(since(at).back().what, "request interstitial Default");
    at = mark();
    run("click Canvas/Pause/Btn_Resume\nframes 1\nexpect time.scale == 1\n");
    EXPECT_THAT(whats(since(at)), ElementsAre("Resume", "hide banner", "show banner MainMenu"));

    // The win: the director calls LevelComplete as its end routine finishes. The game is frozen
    // at once; the ads still come on real time.
    run("until GameManager.GameOver == true timeout 40\nwait 6\n");
    auto* director = runtime->world.find_first<game::GameManager>();
    ASSERT_TRUE(director);
    for (int i = 0; i < 300 && runtime->world.scheduler().running(*director, "LevelComplete_Co") > 0; ++i)
        run("frames 1\n");
    ASSERT_EQ(runtime->world.scheduler().running(*director, "LevelComplete_Co"), 0);
    run("set time.scale 0\n");
    at = mark();
    const double won_at = runtime->world.time().real;
    run("wait 1\n");
    const auto win = since(at);
    EXPECT_THAT(whats(win), ElementsAre("show interstitial OnSuccess", "hide banner", "show banner OnSuccess", "Complete"));
    for (const Line& l : win) EXPECT_NEAR(l.real_time - won_at, 0.5, 1.5 / 60) << l.what;
}

TEST_F(AdsTimeline, ALossSendsFailedBeforeItsAdsInTheSameFrame) {
    start_level(2, "early");
    const std::size_t at = mark();
    run("until GameManager.GameOver == true timeout 40\nwait 8\n");
    const auto loss = since(at);
    EXPECT_THAT(whats(loss), ElementsAre("Failed", "show interstitial OnFailure", "show banner OnFailure"));
    for (const Line& l : loss) EXPECT_EQ(l.frame, loss.front().frame) << l.what;
}

TEST_F(AdsTimeline, EveryWayOutOfTheLevelShowsOrHidesTheBanner) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"click Canvas/Pause/Btn_Restart", {"Restart", "hide banner", "show banner MainMenu"}},
        {"click Canvas/Pause/Btn_Menu", {"BackToMainMenu", "hide banner"}},
    };
    for (const auto& [leave, expected] : cases) {
        SCOPED_TRACE(leave);
        start_level(1, "perfect");
        run("click Canvas/Btn_Pause\nframes 1\nwait 3.1\nclick HouseAds/Interstitial/Close\n");
        const std::size_t at = mark();
        run(std::string(leave) + "\n");
        EXPECT_EQ(whats(since(at)), expected);
    }
    // The next-level button of the end panel.
    start_level(1, "perfect");
    run("until active HouseAds/Interstitial/Close timeout 40\nclick HouseAds/Interstitial/Close\n");
    const std::size_t at = mark();
    run("click Canvas/LevelComplete/Btn_Next\n");
    EXPECT_THAT(whats(since(at)), ElementsAre("NextLevel", "hide banner", "show banner MainMenu"));
}

// On any screen shape the banner strip lies clear of the accelerator, the gear buttons, the
// pause button and the end panels' buttons (the banner eats the touches it covers).
TEST_F(AdsTimeline, TheBannerLeavesTheRaceControlsFree) {
    start_level(1, "off");
    game::AdsManager::Instance->SHOW_BANNER(int(game::AdPlacement::OnSuccess));
    run("frames 1\nexpect active HouseAds/Banner\n");
    const char* controls[] = {"Canvas/InGame/Btn_Accelerate", "Canvas/InGame/Btn_GearUp", "Canvas/InGame/Btn_GearDown",
                              "Canvas/Btn_Pause", "Canvas/LevelComplete/Btn_Next", "Canvas/LevelComplete/Btn_Restart",
                              "Canvas/LevelComplete/Btn_Menu", "Canvas/LevelFail/Btn_Next", "Canvas/LevelFail/Btn_Restart",
                              "Canvas/LevelFail/Btn_Menu", "Canvas/Pause/Btn_Menu"};
    const std::pair<int, int> screens[] = {{1024, 576}, {2340, 1080}, {1024, 768}, {800, 480}, {2960, 1440}};
    for (const auto& [width, height] : screens) {
        runtime->world.screen().width = width;
        runtime->world.screen().height = height;
        const engine::Rect banner = runtime->world.find("HouseAds/Banner")->get_component<engine::RectTransform>()->canvas_bounds();
        for (const char* path : controls) {
            engine::GameObject* control = runtime->world.find(path);
            ASSERT_TRUE(control) << path;
            const engine::Rect r = control->get_component<engine::RectTransform>()->canvas_bounds();
            const bool apart = r.min.x >= banner.max().x || r.max().x <= banner.min.x || r.min.y >= banner.max().y ||
                               r.max().y <= banner.min.y;
            EXPECT_TRUE(apart) << path << " on a " << width << " x " << height << " screen";
        }
    }
}

}  // namespace
