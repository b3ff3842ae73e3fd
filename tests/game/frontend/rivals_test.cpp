/*
 * Checks a carousel of ten rival cards and a roster of challenge buttons, which share the unlock
 * count. The Rivals fixture sets that count and the static current level, loads a JSON scene and
 * runs one frame before a test begins. Tests then step, drag or call the selection hook, and read
 * the scrollbar, the card details, the play button and the static opponentName. Two tests skip the
 * fixture to load a scene with a part cut out or with a single card.
 */
#include "game/frontend/new_leader_board.h"
#include "game/frontend/select_opponent.h"
#include "game/frontend/slider_menu.h"

#include "engine/ui/button.h"
#include "engine/ui/scrollbar.h"
#include "game/progress/pref_keys.h"
#include "tests/game/frontend/menu_world.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using game::MainMenuController;
using game::SliderMenu;

constexpr int cards = 10;

std::string list(const std::string& prefix, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string(i ? ", " : "") + "\"" + prefix + std::to_string(i) + "\"";
    return out;
}

// A smaller names count leaves opponentNames shorter than the other lists. Details, Defeated and
// Car nodes start inactive, so one found active has been switched on by the code under test.
std::string nodes(int names = cards) {
    std::string card_nodes, buttons, marks, stage;
    for (int i = 0; i < cards; ++i) {
        const std::string n = std::to_string(i);
        card_nodes += std::string(i ? ", " : "") + R"({ "name": "Card)" + n + R"(", "children": [ { "name": "Face" }, { "name": "Name" },
            { "name": "Details", "active": false, "components": [ { "type": "Text" }, { "type": "AutoType_Org", "story": ["Rival )" + n + R"("] } ] } ] })";
        buttons += std::string(i ? ", " : "") + R"({ "name": "B)" + n + R"(", "components": [ { "type": "Button" } ] })";
        marks += std::string(i ? ", " : "") + R"({ "name": "Defeated)" + n + R"(", "active": false })";
        stage += std::string(i ? ", " : "") + R"({ "name": "Car)" + n + R"(", "active": false })";
    }
    std::string names_list;
    for (int i = 0; i < names; ++i) names_list += std::string(i ? ", " : "") + "\"Rival" + std::to_string(i) + "\"";
    return test::menu_controller_nodes() + R"(,
  { "name": "Carousel", "components": [ { "type": "SliderMenu", "sO": "Main/Rivals/Play", "newLeaderBoard": "Roster",
      "HorizontalScrollBar": "Carousel/Bar", "ScrollContent": "Carousel/Content", "LevelThumbnails": [)" +
           list("Carousel/Content/Card", cards) + R"(],
      "Element_Width": 200, "Element_Height": 300, "Element_Margin": 10, "Element_Scale": 1.2,
      "Transition_In": 0.2, "Transition_Out": 0.2, "leaderboard": "Roster", "Enable_Show_ScrollBar": true } ],
    "children": [
      { "name": "Bar", "components": [ { "type": "RectTransform" }, { "type": "Scrollbar" } ] },
      { "name": "Content", "components": [ { "type": "RectTransform" } ], "children": [)" + card_nodes + R"(] } ] },
  { "name": "Roster", "components": [ { "type": "New_LeaderBoard", "Challenge_Button": [)" + list("Roster/B", cards) +
           R"(], "opponentNames": [)" + names_list + R"(], "cars": [)" + list("Stage/Car", cards) +
           R"(], "defeatedText": [)" + list("Roster/Defeated", cards) + R"(], "selectLeader": "Main/Rivals/Play" } ],
    "children": [)" + buttons + ", " + marks + R"(] },
  { "name": "Stage", "children": [)" + stage + "] }";
}

class Rivals {
public:
    Rivals(int levels_unlocked, int current_level, int names = cards) {
        // Zero leaves the preference unset, and the tests expect that to open one level.
        if (levels_unlocked) menu.prefs->set_int(game::keys::LevelsUnlocked, levels_unlocked);
        // currentLevel is static and keeps its value from the test before, so it is set each time,
        // ahead of the load.
        MainMenuController::currentLevel = current_level;
        menu.load_menu(nodes(names));
        carousel = menu.object("Carousel").get_component<SliderMenu>();
        menu.frame();
    }
    float bar() { return menu.object("Carousel/Bar").get_component<engine::Scrollbar>()->value(); }
    void set_bar(float v) { menu.object("Carousel/Bar").get_component<engine::Scrollbar>()->set_value(v); }
    bool play_open() { return menu.object("Main/Rivals/Play").get_component<engine::Button>()->interactable; }
    int play_level() { return menu.object("Main/Rivals/Play").get_component<game::selectOpponent>()->current; }

    test::MenuWorld menu;
    SliderMenu* carousel = nullptr;
};

// The carousel opens on the rival after the level last started, never beyond the highest open one.
TEST(Rivals, TheCarouselOpensOnTheNextRival) {
    struct Case {
        int levels_unlocked;  // 0: absent
        int current_level;
        int card;
    };
    // The opening card is the smaller of the current level and the highest open index,
    // max(unlocked, 1) - 1. For {2, 5} that is min(5, 1) = 1. For {4, 1} it is 1 too, although
    // cards 2 and 3 are open.
    const std::vector<Case> cases = {{0, 0, 0}, {4, 3, 3}, {4, 1, 1}, {2, 5, 1}, {10, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels_unlocked) + " " + std::to_string(c.current_level));
        Rivals r(c.levels_unlocked, c.current_level);
        r.menu.run(3);
        EXPECT_NEAR(r.bar(), float(c.card) / 9, 1e-3f);
        EXPECT_EQ(MainMenuController::opponentName, "Rival" + std::to_string(c.card));
        EXPECT_EQ(r.play_level(), c.card + 1);
        EXPECT_EQ(r.play_open(), c.card < std::max(c.levels_unlocked, 1));
        for (int i = 0; i < cards; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(r.menu.active("Carousel/Content/Card" + n + "/Details"), i == c.card) << i;
            // The car shown is one place past the card: card 3 shows Car4. Card 9 has no car after
            // it, so none is shown.
            EXPECT_EQ(r.menu.active("Stage/Car" + n), i == c.card + 1 && c.card <= 8) << i;
        }
        auto& centred = r.menu.object("Carousel/Content/Card" + std::to_string(c.card));
        EXPECT_NEAR(centred.transform().local_scale.x, 1.2f, 1e-3f);
        EXPECT_EQ(centred.transform().local_scale.z, 0);
        // The centred card is moved to the last place among its siblings, so a card's sibling
        // index does not tell its number.
        EXPECT_EQ(centred.sibling_index(), cards - 1);
        EXPECT_NEAR(r.menu.object("Carousel/Content/Card" + std::to_string((c.card + 1) % cards)).transform().local_scale.x,
                    1, 1e-3f);
    }
}

TEST(Rivals, TheRosterOpensTheUnlockedLevelsAndMarksTheWonOnes) {
    for (const int unlocked : {0, 4}) {
        Rivals r(unlocked, 0);
        // With 4 unlocked, buttons 0 to 3 are open but marks show on 0 to 2, because the highest
        // open level is not won yet. With nothing stored, one button is open and no mark shows.
        const int open = std::max(unlocked, 1);
        for (int i = 0; i < cards; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(r.menu.object("Roster/B" + n).get_component<engine::Button>()->interactable, i < open) << i;
            EXPECT_EQ(r.menu.active("Roster/Defeated" + n), i < open - 1) << i;
        }
    }
}

// Fresh install: rival 0 can be played, rival 1 is shown but locked.
TEST(Rivals, ALockedRivalIsShownButCannotBePlayed) {
    Rivals r(0, 0);
    r.menu.run(1);
    EXPECT_TRUE(r.play_open());
    // Stepping is not held back by the unlock count: the selection moves on and level 2 reaches
    // the play button, which is merely shut.
    r.carousel->NextButton();
    r.menu.run(2);
    EXPECT_EQ(MainMenuController::opponentName, "Rival1");
    EXPECT_EQ(r.play_level(), 2);
    EXPECT_FALSE(r.play_open());
}

TEST(Rivals, EachCardOwnsTheRangeAroundItsPlace) {
    Rivals r(0, 0);
    EXPECT_FLOAT_EQ(r.carousel->ScrollSteps, 1.0f / 9);
    EXPECT_EQ(r.carousel->n, 9);
    // A step is 1/9, and a card owns half a step around its place. 0.45 is 4.05 steps, so card 4,
    // and the midpoint 3.5 / 9 goes to the lower card. -0.06 is more than half a step (0.056)
    // below 0. 1.01 has no card although it is within half a step of card 9.
    const std::vector<std::pair<float, std::optional<int>>> cases = {
        {0, 0}, {0.45f, 4}, {3.5f / 9, 3}, {3.5f / 9 + 1e-4f, 4}, {1, 9}, {-0.06f, std::nullopt}, {1.01f, std::nullopt}};
    for (const auto& [position, card] : cases) EXPECT_EQ(r.carousel->card_at(position), card) << position;
    // 220 is the width 200 plus a margin of 10 on both sides, and 12 is two more than the ten
    // cards.
    EXPECT_FLOAT_EQ(r.menu.object("Carousel/Content").get_component<engine::RectTransform>()->size().x, 220 * 12);
}

// With no finger on the screen the bar moves a tenth of the way onto the card under it each frame.
TEST(Rivals, AfterADragTheBarEasesOntoTheNearestCard) {
    struct Case {
        bool finger, desktop;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        Rivals r(0, 0);
        r.carousel->DesktopPlatform = c.desktop;
        r.menu.world.input().pointer_held = c.finger;
        r.set_bar(0.45f);
        r.carousel->ContentDrag();
        EXPECT_FLOAT_EQ(r.carousel->k, 0.45f);
        r.menu.frame();
        // 0.45 lies in the range of card 4, whose place is 4/9 = 0.4444, so one frame brings the
        // bar to 0.4494. That move of about 0.0006 is well above the tolerance, so an eased bar
        // cannot pass for a still one.
        const float eased = 0.45f + (4.0f / 9 - 0.45f) * 0.1f;
        EXPECT_NEAR(r.bar(), c.finger || c.desktop ? 0.45f : eased, 1e-5f);
    }
}

// A drag takes the carousel from the step buttons: the bar no longer heads for their target.
TEST(Rivals, ADragHandsTheCarouselToTheFinger) {
    Rivals r(0, 0);
    r.carousel->NextButton();
    r.carousel->NextButton();
    r.menu.frame();
    // A held pointer also stops the easing, so if the bar moved after this it would be heading for
    // the buttons' target.
    r.menu.world.input().pointer_held = true;
    r.carousel->ContentDrag();
    const float held = r.bar();
    r.menu.run(1);
    EXPECT_FLOAT_EQ(r.bar(), held);
    EXPECT_FALSE(r.carousel->ButtonClicked);
}

// A card already showing its details is left alone; another card takes the selection.
TEST(Rivals, TheHookSkipsACardAlreadyShowingItsDetails) {
    Rivals r(0, 0);
    r.menu.run(1);
    // A marker value shows whether the hook wrote the static. Card 0 has its details open by now,
    // so the first call must leave the marker in place.
    MainMenuController::opponentName = "unchanged";
    r.carousel->transitionDone(0);
    EXPECT_EQ(MainMenuController::opponentName, "unchanged");
    r.carousel->transitionDone(2);
    EXPECT_EQ(MainMenuController::opponentName, "Rival2");
    EXPECT_FALSE(r.menu.active("Carousel/Content/Card0/Details"));
    EXPECT_TRUE(r.menu.active("Carousel/Content/Card2/Details"));
}

TEST(Rivals, ShortListsAreReportedNotOverrun) {
    Rivals r(0, 0, 3);
    test::ErrorLog errors;
    // Card 5 exists but lies past the three names, and it still opens its details. 12 lies past
    // the cards as well.
    r.carousel->transitionDone(5);
    r.carousel->transitionDone(12);
    EXPECT_EQ(errors.lines.size(), 2u);
    EXPECT_TRUE(r.menu.active("Carousel/Content/Card5/Details"));
}

}  // namespace

namespace {

TEST(Rivals, ASceneLackingAWiredPartFailsToLoadNamingIt) {
    // Each part is cut out of the JSON by its text, so it has to match nodes() exactly and take
    // one comma along to leave valid JSON. selectLeader is the last entry of its component, so its
    // comma comes in front.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"leaderboard", R"("leaderboard": "Roster", )"},
        {"HorizontalScrollBar", R"("HorizontalScrollBar": "Carousel/Bar", )"},
        {"selectLeader", R"(, "selectLeader": "Main/Rivals/Play")"}};
    for (const auto& [name, part] : cases) {
        test::MenuWorld menu;
        const std::string error = menu.menu_load_error_without(nodes(), part);
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

}  // namespace

namespace {

// The steps divide by the number of cards - 1: a single card is reported and holds the whole bar.
TEST(Rivals, ACarouselOfOneCardIsReported) {
    test::MenuWorld menu;
    // The log is set up before load_menu here, so that errors raised during loading are counted
    // too.
    test::ErrorLog errors;
    menu.load_menu(R"(
  { "name": "Carousel", "components": [ { "type": "SliderMenu", "newLeaderBoard": "Roster", "leaderboard": "Roster",
      "HorizontalScrollBar": "Carousel/Bar", "ScrollContent": "Carousel/Content", "LevelThumbnails": ["Carousel/Content/Card0"] } ],
    "children": [ { "name": "Bar", "components": [ { "type": "RectTransform" }, { "type": "Scrollbar" } ] },
      { "name": "Content", "components": [ { "type": "RectTransform" } ], "children": [ { "name": "Card0" } ] } ] },
  { "name": "Roster", "components": [ { "type": "Button" },
      { "type": "New_LeaderBoard", "opponentNames": ["Only"], "selectLeader": "Roster" } ] })");
    menu.run(0.5);
    const auto* carousel = menu.object("Carousel").get_component<SliderMenu>();
    // One card would make the divisor 0, so the step is 1 instead, and position 0 still finds card
    // 0.
    EXPECT_EQ(carousel->ScrollSteps, 1);
    EXPECT_EQ(carousel->card_at(0), 0);
    EXPECT_EQ(MainMenuController::opponentName, "Only");
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("at least two"), std::string::npos);
}

}  // namespace
