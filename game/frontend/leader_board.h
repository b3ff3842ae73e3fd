#pragma once
// LeaderBoard: the ladder as a ten-row rank table, best rank first. The player's row sits at
// index 9 - "Player_Position" and the rows below it move down one; the rows appear one by one
// with challenge buttons on the row above the player, the player's row and every row below.
//
// The rivals of the ladder: rank r (1 to 9) belongs to level 10 - r, so winning a level moves the
// player past its rival; the rank-10 row is the player's starting place.

#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <string>
#include <vector>

namespace game {

class LeaderBoard : public engine::Component {
public:
    static constexpr std::string_view class_name = "LeaderBoard";
    static void describe(engine::ClassBuilder<LeaderBoard>& c);

    using Object = engine::Ref<engine::GameObject>;

    static constexpr int rows = 10;
    static constexpr float row_seconds = 0.5f;

    // A challenge button's press. `Index` is the button's row on the table, 1 (top) to 10: the
    // race is the level of the rival shown on that row, against that level's rival.
    void Btn_Challenge(int Index);
    engine::Routine GenerateLeaderBoard();

    // The level challenged from row `row` (0-based) with the player's row at `player_row`: a
    // rival row's own level; the player's own row races the next level to win (at most 9).
    static int level_of_row(int row, int player_row);

    std::vector<Object> Positions;         // the rank rows, best first
    std::vector<Object> Challenge_Button;  // one per row
    std::vector<std::string> Position_Sprite;  // each row's background, gathered at activation
    Object Player;                         // the player's own row
    int Player_Position = 9;               // index of the player's row
    Object Parent_Obj;                     // receives the rows

protected:
    void on_activate() override;

private:
    bool built_ = false;  // the player's row is placed once per scene
};

}  // namespace game
