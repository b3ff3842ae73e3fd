/*
 * Builds the rank table around the player's row and starts a race from a challenge button. The
 * first activation turns saved progress into a row index and inserts the player's row there; each
 * activation then hides the rows and lets the routine reveal them from the top. Player_Position
 * links the parts: it decides where the row goes, which buttons show and which level a button
 * loads, so it must be settled before the routine starts.
 */
#include "game/frontend/leader_board.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/image.h"
#include "game/frontend/menu_support.h"
#include "game/progress/pref_keys.h"
#include "game/race/game_manager.h"

#include <algorithm>

namespace game {

void LeaderBoard::describe(engine::ClassBuilder<LeaderBoard>& c) {
    c.field("Positions", &LeaderBoard::Positions)
        .field("Challenge_Button", &LeaderBoard::Challenge_Button)
        .field("Position_Sprite", &LeaderBoard::Position_Sprite)
        .field("Player", &LeaderBoard::Player).required()
        .field("Player_Position", &LeaderBoard::Player_Position)
        .field("Parent_Obj", &LeaderBoard::Parent_Obj).required()
        .method("Btn_Challenge", &LeaderBoard::Btn_Challenge)
        .routine("GenerateLeaderBoard", &LeaderBoard::GenerateLeaderBoard);
}

// The player's row is placed once per scene; a later activation shows the same table again.
void LeaderBoard::on_activate() {
    if (!built_) {
        // Backgrounds are gathered before the player's row goes in, so index r here still means
        // rank r. A missing row or image adds an empty string to keep later indexes aligned.
        for (const Object& row : Positions) {
            const auto* image = row ? row->get_component<engine::Image>() : nullptr;
            Position_Sprite.push_back(image ? image->sprite : std::string());
        }
        const engine::PrefStore* prefs = world().prefs();
        // Clamped to 0 to 9, so Player_Position is always a valid row: a stored 3 gives row 6, a
        // stored 12 counts as 9 and gives row 0, and no preference store gives row 9.
        const int climbed = std::clamp(prefs ? prefs->get_int(keys::Player_Position, 0) : 0, 0, rows - 1);
        Player_Position = rows - 1 - climbed;
        // The min keeps the insert position inside the vector: with four rows and position 9, the
        // player's row goes in at index 4, the end.
        Positions.insert(Positions.begin() + std::min<std::ptrdiff_t>(Player_Position, std::ptrdiff_t(Positions.size())),
                         Player);
        // The row pushed off the end of a full table leaves it.
        if (int(Positions.size()) > rows) {
            // Hidden here because the loops below and the routine only reach rows still in
            // Positions.
            menu::set_active(Positions.back(), false);
            Positions.pop_back();
        }
        built_ = true;
    }
    for (const Object& button : Challenge_Button) menu::set_active(button, false);
    for (std::size_t r = 0; r < Positions.size(); ++r) {
        const Object& row = Positions[r];
        if (!row) continue;
        // The routine turns the rows on again one at a time, so all start hidden.
        row->set_active(false);
        // The rank backgrounds stay with the ranks while the rows move down.
        if (row->name() != Player->name() && r < Position_Sprite.size())
            if (auto* image = row->get_component<engine::Image>()) image->sprite = Position_Sprite[r];
    }
    start_routine("GenerateLeaderBoard");
}

// Reveals one row every half second, its challenge button first. With the player at index 6,
// buttons 5 to 9 show; at index 0 the bound is -1, so every button shows. An empty slot still
// takes its half second.
engine::Routine LeaderBoard::GenerateLeaderBoard() {
    for (std::size_t i = 0; i < Positions.size(); ++i) {
        if (int(i) >= Player_Position - 1 && i < Challenge_Button.size()) menu::set_active(Challenge_Button[i], true);
        if (const Object& row = Positions[i]) {
            // Each row goes last under the container, so the rows stand in table order.
            row->set_parent(Parent_Obj.get());
            row->set_sibling_index(int(Parent_Obj->children().size()) - 1);
            row->set_active(true);
        }
        co_await engine::wait_seconds(row_seconds);
    }
}

// The result stays within 1 to 9. With the player at row 6, row 5 gives level 4, row 6 also gives
// 4 and row 7 gives 3. At row 0 the player's own row would give 10, and the min holds it at 9.
int LeaderBoard::level_of_row(int row, int player_row) {
    if (row < player_row) return rows - 1 - row;           // the unbeaten rivals above
    if (row == player_row) return std::min(rows - player_row, rows - 1);
    return rows - row;                                     // the beaten ones, one row lower
}

void LeaderBoard::Btn_Challenge(int Index) {
    const int row = Index - 1;
    if (row < 0 || row >= rows) {
        engine::log::error("LeaderBoard on '{}': no row {} to challenge from (rows are 1 to {})",
                           engine::path_of(game_object()), Index, rows);
        return;
    }
    const int level = level_of_row(row, Player_Position);
    // Set before the load so that the new scene finds its opponent index in the static.
    GameManager::Enemy_Index = level;
    menu::load_scene(*this, std::to_string(level));
}

}  // namespace game
