// The menu played in a real window on real time through tests/app/window_menu.script, in English
// and in Arabic. The screenshots stay in the build folder (window_shots_menu/) for people to look
// at; the test checks in them what a person would check.

#include "tests/app/window_fixture.h"

#include "engine/ui/image.h"
#include "game/frontend/main_menu_controller.h"
#include "sdk/ads/ad_network.h"

#include <gtest/gtest.h>

namespace {

using engine::Pixels;
using namespace test_support;

class WindowMenu : public WindowGame {
protected:
    WindowMenu() : WindowGame(WINDOW_MENU_SHOTS_DIR) {}
};

int width(Area a) { return a.x1 - a.x0; }

TEST_F(WindowMenu, MainMenuGarageRivalsAndRanksInEnglishAndArabic) {
    start("");
    if (IsSkipped() || HasFatalFailure()) return;
    runtime->prefs->set_int("CoinsGame", 250);
    // The menu's own pictures, with no ads over them: consent answered before, no ad network.
    runtime->prefs->set_int("showConsent", 1);
    runtime->world.set_service<sdk::AdNetwork>(nullptr);
    std::string error;
    ASSERT_TRUE(runtime->load_first_scene("Menu", error)) << error;

    run_script("window_menu.script");
    if (HasFatalFailure()) return;
    const engine::World& world = runtime->world;

    const Pixels menu_en = shot("menu_en.png"), menu_ar = shot("menu_ar.png");
    ASSERT_EQ(menu_en.width, 1024);
    ASSERT_EQ(menu_en.height, 576);
    const Pixels owned = shot("garage_owned_en.png"), locked = shot("garage_locked_en.png"),
                 buy = shot("buy_en.png"), rivals = shot("rivals_en.png"), ranks = shot("ranks_en.png");

    // A drawn garage: the 3D room behind the panels has many colours.
    EXPECT_GT(colours(owned, {0, 100, 1024, 450}), 12);

    // The locked car (the script checked that its button shows the price) reads differently
    // under the car.
    EXPECT_GT(changed(owned, locked, area_of(world, "Canvas/CarSelect/Status")), 0.05);

    // The buy confirmation covers its place.
    EXPECT_GT(changed(locked, buy, area_of(world, "Canvas/CarSelect/BuyPanel")), 0.3);

    // The rank table covers the rival screen where it opens.
    EXPECT_GT(changed(rivals, ranks, area_of(world, "Canvas/RankTable/Card")), 0.3);

    // Each Arabic screen shows its own pictures where the words are.
    for (const char* face : {"Canvas/Mainmenu/MMPanel/Btn_Play/Face", "Canvas/Mainmenu/MMPanel/Btn_Settings/Face",
                             "Canvas/Mainmenu/MMPanel/Logo"})
        EXPECT_GT(changed(menu_en, menu_ar, area_of(world, face)), 0.03) << face << " looks the same in Arabic";
    EXPECT_GT(changed(owned, shot("garage_owned_ar.png"), area_of(world, "Canvas/CarSelect/Title")), 0.03);
    EXPECT_GT(changed(buy, shot("buy_ar.png"), area_of(world, "Canvas/CarSelect/BuyPanel")), 0.03);
    EXPECT_GT(changed(rivals, shot("rivals_ar.png"), area_of(world, "Canvas/Rivals/Title")), 0.03);
    EXPECT_GT(changed(ranks, shot("ranks_ar.png"), area_of(world, "Canvas/RankTable/Rows/Player")), 0.03);

    // The Arabic pictures are the Arabic variants of the English ones ("X" and "X.ar").
    const auto* menu = game::MainMenuController::MMC.get();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->myUI_images.empty());
    for (std::size_t i = 0; i < menu->myUI_images.size(); ++i) {
        const engine::Image* image = menu->myUI_images[i].get();
        ASSERT_NE(image, nullptr) << "myUI_images " << i;
        EXPECT_EQ(image->sprite, menu->English_images.at(i) + ".ar") << "myUI_images " << i;
    }

    // The carousel's centred card (rival 0 on fresh progress) is larger than its neighbour.
    const Area centred = area_of(world, "Canvas/Rivals/Carousel/Content/Card0");
    const Area next = area_of(world, "Canvas/Rivals/Carousel/Content/Card1");
    EXPECT_GT(width(centred), width(next) * 1.1) << width(centred) << " against " << width(next);
}

}  // namespace
