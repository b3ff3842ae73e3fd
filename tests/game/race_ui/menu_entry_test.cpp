#include "game/race_ui/loading.h"

#include "engine/ui/image.h"
#include "game/frontend/language_manager.h"
#include "game/frontend/main_menu_controller.h"
#include "game/progress/pref_keys.h"
#include "sdk/tween/panel_tween.h"
#include "tests/game/frontend/menu_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::MainMenuController;
using Lines = std::vector<std::string>;

// The fade starts covering the screen; every play of it toggles.
constexpr std::string_view entry_nodes = R"(,
  { "name": "Entry", "components": [ { "type": "Image" },
      { "type": "loading", "Mainmenu": "Main", "fadePanel": "EntryFade", "disclaimer": "Entry/Disclaimer" } ],
    "children": [ { "name": "Disclaimer", "children": [ { "name": "Text" } ] } ] },
  { "name": "EntryFade", "components": [ { "type": "PanelTween", "openness": 1 }, { "type": "PlayUIAnim" } ] })";

class Entry {
public:
    Entry() { menu.prefs->set_int(game::keys::LevelsUnlocked, 3); }
    void load() {
        menu.load_menu(test::menu_controller_nodes() + std::string(test::ads_node) + std::string(entry_nodes));
        menu.world.time().scale = 0.5f;
        menu.frame();
    }
    bool covered() { return menu.object("EntryFade").get_component<sdk::PanelTween>()->is_open(); }
    bool backdrop() { return menu.object("Entry").get_component<engine::Image>()->enabled(); }
    test::MenuWorld menu;
};

// A first visit shows the disclaimer for 2 s, fades, and opens the main menu 2 s later; a return
// from a race hides the words at once and opens it after 1 s, the items entering by their delays.
TEST(MenuEntry, TheFirstVisitShowsTheDisclaimerAndALaterOneSkipsIt) {
    struct Case {
        bool second_load;
        double words_gone;  // the disclaimer's text goes
        double menu_shown;  // after the routine starts (the return waits a frame, then 1 s)
    };
    for (const Case c : {Case{false, 2, 4}, Case{true, 0.02, 1.02}}) {
        SCOPED_TRACE(c.second_load);
        Entry e;
        MainMenuController::isSecondLoad = c.second_load;
        e.load();
        EXPECT_EQ(e.menu.world.time().scale, 1);
        EXPECT_EQ(e.menu.world.screen().width, 1024);
        EXPECT_TRUE(e.menu.world.screen().fullscreen);
        EXPECT_EQ(e.menu.world.screen().sleep_timeout, -1);
        EXPECT_FALSE(e.covered());
        const double words = e.menu.run_until([&] {
            return !e.menu.object("Entry/Disclaimer/Text").active_in_hierarchy();
        });
        EXPECT_NEAR(words, c.words_gone - 0.02, 0.021);
        EXPECT_TRUE(e.menu.active("Entry"));
        EXPECT_FALSE(e.menu.active("Main/Menu"));
        const double shown = e.menu.run_until([&] { return e.menu.active("Main/Menu"); });
        EXPECT_NEAR(words + shown, c.menu_shown - 0.02, 0.021);
        EXPECT_FALSE(e.menu.active("Entry"));
        EXPECT_FALSE(e.menu.active("Entry/Disclaimer"));
        EXPECT_FALSE(e.covered());
        EXPECT_TRUE(MainMenuController::isSecondLoad);
        EXPECT_EQ(MainMenuController::MMC->LevelsUnlocked, 3);
        e.menu.frame();
        EXPECT_EQ(e.menu.ads(), Lines{"banner MainMenu"});
        // The return staggers the items: the first at once, the second half a second later.
        auto* second_item = e.menu.object("Main/Menu/Exit").get_component<sdk::PanelTween>();
        EXPECT_TRUE(second_item->is_open());
        e.menu.run(0.5);
        EXPECT_EQ(second_item->is_open(), !c.second_load);
        EXPECT_EQ(e.menu.object("Main/Menu/Play").get_component<sdk::PanelTween>()->is_open(), !c.second_load);
    }
}

// After a race's next-level button the showroom opens at once, the menu and language pages hidden,
// and the flag is spent: the next visit opens normally.
TEST(MenuEntry, TheNextLevelButtonOpensTheShowroomAtOnce) {
    Entry e;
    MainMenuController::isSecondLoad = true;
    MainMenuController::DirectLS = true;
    e.load();
    EXPECT_TRUE(e.menu.active("Main/CarSelect"));
    EXPECT_TRUE(e.menu.active("Showroom"));
    EXPECT_FALSE(e.menu.active("Main/Menu"));
    EXPECT_FALSE(e.menu.active("Main/LanguagePanel"));
    EXPECT_FALSE(e.menu.object("Main").get_component<game::LanguageManager>()->enabled());
    EXPECT_FALSE(e.menu.active("Entry/Disclaimer"));
    EXPECT_FALSE(e.backdrop());
    EXPECT_TRUE(e.menu.active("Entry"));
    EXPECT_FALSE(MainMenuController::DirectLS);
    EXPECT_EQ(MainMenuController::MMC->LevelsUnlocked, 3);
    EXPECT_EQ(e.menu.ads(), Lines{"banner MainMenu"});
    e.menu.run(5);
    EXPECT_FALSE(e.menu.active("Main/Menu"));

    std::string error;
    ASSERT_TRUE(e.menu.scenes.load_now("Menu", error)) << error;
    e.menu.run(1.1);
    EXPECT_TRUE(e.menu.active("Main/Menu"));
    EXPECT_FALSE(e.menu.active("Main/CarSelect"));
}

}  // namespace

namespace {

TEST(MenuEntry, AnEntryScreenWithoutItsDisclaimerFailsToLoadNamingIt) {
    test::MenuWorld menu;
    const std::string error = menu.menu_load_error_without(test::menu_controller_nodes() + std::string(entry_nodes),
                                                           R"(, "disclaimer": "Entry/Disclaimer")");
    EXPECT_NE(error.find("disclaimer"), std::string::npos) << error;
}

}  // namespace
