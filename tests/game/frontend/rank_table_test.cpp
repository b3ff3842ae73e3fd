/*
 * Checks a ranking table that slots the player's row among the rivals and starts a race from a
 * row's challenge button. The tests go through RankTable, which stores the climb, loads a scene
 * that nodes() builds as JSON and keeps a pointer to the LeaderBoard in it. They then let menu
 * time pass or press a button, and read back rows, sprites, active flags, the chosen enemy and the
 * active scene.
 */
#include "game/frontend/leader_board.h"

#include "engine/ui/image.h"
#include "game/progress/pref_keys.h"
#include "game/race/game_manager.h"
#include "tests/game/frontend/menu_world.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::LeaderBoard;

// All rows start under Pool and the table's Rows node starts empty, so a row found under Rows has
// been moved there. Buttons count from 0 but ranks from 1, so C0 goes with the first place.
std::string nodes() {
    std::string rows, buttons, positions, challenge;
    for (int i = 0; i < 10; ++i) {
        const std::string rank = std::to_string(i + 1);
        const std::string sep = i ? ", " : "";
        rows += sep + R"({ "name": "R)" + rank + R"(", "components": [ { "type": "Image", "sprite": "rank)" + rank + R"(" } ] })";
        positions += sep + "\"Pool/R" + rank + "\"";
        buttons += sep + R"({ "name": "C)" + std::to_string(i) + R"(" })";
        challenge += sep + "\"Table/C" + std::to_string(i) + "\"";
    }
    return R"(
  { "name": "Table", "components": [ { "type": "LeaderBoard", "Positions": [)" + positions + R"(],
      "Challenge_Button": [)" + challenge + R"(], "Player": "Pool/You", "Parent_Obj": "Table/Rows" } ],
    "children": [ { "name": "Rows" }, )" + buttons + R"( ] },
  { "name": "Pool", "children": [ )" + rows + R"(, { "name": "You", "components": [ { "type": "Image", "sprite": "you" } ] } ] })";
}

class RankTable {
public:
    explicit RankTable(int climbed) {
        // Stored before the scene loads, so the table finds it when it comes up. A negative climb
        // leaves the preference unset.
        if (climbed >= 0) menu.prefs->set_int(game::keys::Player_Position, climbed);
        menu.load_menu(nodes());
        table = menu.object("Table").get_component<LeaderBoard>();
    }
    std::vector<std::string> row_names() {
        std::vector<std::string> names;
        for (const auto& row : table->Positions) names.push_back(row->name());
        return names;
    }
    test::MenuWorld menu;
    LeaderBoard* table = nullptr;
};

// The player climbs one rank per level won; the rows below move down and keep the rank backgrounds.
TEST(RankTable, ThePlayersRowSitsByTheLevelsWon) {
    struct Case {
        int climbed;  // -1: absent
        int player_row;
        std::vector<std::string> rows;
        std::vector<std::string> sprites;
    };
    // The player's place is 9 minus the climb, so 3 gives place 6. R7 then moves from place 6 to 7
    // and takes the sprite rank8. In both cases R10 drops off the end and stays inactive.
    const std::vector<Case> cases = {
        {-1, 9, {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "You"},
         {"rank1", "rank2", "rank3", "rank4", "rank5", "rank6", "rank7", "rank8", "rank9", "you"}},
        {3, 6, {"R1", "R2", "R3", "R4", "R5", "R6", "You", "R7", "R8", "R9"},
         {"rank1", "rank2", "rank3", "rank4", "rank5", "rank6", "you", "rank8", "rank9", "rank10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.climbed);
        RankTable t(c.climbed);
        EXPECT_EQ(t.table->Player_Position, c.player_row);
        EXPECT_EQ(t.row_names(), c.rows);
        std::vector<std::string> sprites;
        for (const auto& row : t.table->Positions) sprites.push_back(row->get_component<engine::Image>()->sprite);
        EXPECT_EQ(sprites, c.sprites);
        EXPECT_FALSE(t.menu.active("Pool/R10"));

        // One row every half second, each moved under the table, with the challenge buttons from
        // the row above the player down.
        t.menu.run(2.1);
        // Rows appear at 0, 0.5, 1, 1.5 and 2 s, so 2.1 s shows places 0 to 4. No challenge button
        // is on yet, as the first belongs to place 8 or 5.
        for (int i = 0; i < 10; ++i) {
            const auto& row = t.table->Positions[std::size_t(i)];
            EXPECT_EQ(row->active_self(), i <= 4) << i;
            EXPECT_EQ(t.menu.active("Table/C" + std::to_string(i)), i <= 4 && i >= c.player_row - 1) << i;
        }
        // That makes 4.7 s in all, past the tenth row at 4.5 s.
        t.menu.run(2.6);
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(t.table->Positions[std::size_t(i)]->active_self()) << i;
            EXPECT_EQ(t.table->Positions[std::size_t(i)]->parent(), &t.menu.object("Table/Rows")) << i;
            EXPECT_EQ(t.menu.active("Table/C" + std::to_string(i)), i >= c.player_row - 1) << i;
        }
    }
}

// A second showing in the same scene places the player once.
TEST(RankTable, ShowingTheTableAgainKeepsOnePlayerRow) {
    RankTable t(3);
    t.menu.run(5);
    t.menu.object("Table").set_active(false);
    t.menu.object("Table").set_active(true);
    t.menu.run(5);
    const auto names = t.row_names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "You"), 1);
    EXPECT_EQ(names.size(), 10u);
    // Place 7 still has the background rank8, so the second showing did not shift the rows down
    // again.
    EXPECT_EQ(t.table->Positions[7]->get_component<engine::Image>()->sprite, "rank8");
}

// A challenge races the level of the rival on its row, against that level's rival; the player's own
// row races the next level to win.
TEST(RankTable, AChallengeStartsTheLevelOfItsRowsRival) {
    struct Case {
        int climbed;
        int index;  // the button's row, 1 to 10
        int level;
    };
    // Rows above the player give level 10 - row, the others 11 - row, held to 9 at most. With a
    // climb of 3 the player is on row 7: rows 6, 7 and 8 give 4, 4 and 3. With a climb of 9 the
    // player's own row 1 would give 10, so it gives 9.
    const std::vector<Case> cases = {
        {0, 9, 1}, {0, 10, 1}, {3, 6, 4}, {3, 7, 4}, {3, 8, 3}, {3, 10, 1}, {3, 1, 9}, {9, 1, 9}, {9, 2, 9}, {9, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.climbed) + " row " + std::to_string(c.index));
        RankTable t(c.climbed);
        t.table->Btn_Challenge(c.index);
        EXPECT_EQ(game::GameManager::Enemy_Index, c.level);
        t.menu.frame();
        EXPECT_EQ(t.menu.scenes.active_name(), std::to_string(c.level));
    }
}

TEST(RankTable, AChallengeFromNoRowLoadsNothing) {
    for (const int index : {0, 11, -3}) {
        RankTable t(0);
        test::ErrorLog errors;
        // Enemy_Index is static and outlives each scene, so it gets a known value that a refused
        // press must leave alone.
        game::GameManager::Enemy_Index = 7;
        t.table->Btn_Challenge(index);
        t.menu.frame();
        EXPECT_EQ(t.menu.scenes.active_name(), "Menu");
        EXPECT_EQ(game::GameManager::Enemy_Index, 7);
        EXPECT_EQ(errors.lines.size(), 1u);
    }
}

}  // namespace
