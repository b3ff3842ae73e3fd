/*
 * Fills the panel in two passes. Activation writes the player's record, the best time and the
 * opponent's name; each frame then rewrites the opponent's time and speed from the director. The
 * player's values are read once per activation, so they must be in playerValues before the panel
 * is switched on.
 */
#include "game/race_ui/game_end_values.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/number_format.h"
#include "engine/scene/scene_manager.h"
#include "game/fx/null_safe.h"
#include "game/race/game_manager.h"
#include "game/progress/progress.h"

namespace game {

namespace {

std::string speed_text(float top_speed) { return engine::format_00(top_speed) + " KM/H"; }

}  // namespace

void GameEndValues::describe(engine::ClassBuilder<GameEndValues>& c) {
    c.field("playerInfo", &GameEndValues::playerInfo)
        .field("opponentInfo", &GameEndValues::opponentInfo)
        .field("best_Record", &GameEndValues::best_Record);
}

std::string GameEndValues::FormatTime(float time) const { return race_time_text(time); }

void GameEndValues::on_activate() {
    const GameManager* director = GameManager::GM.get();
    if (!director) {
        engine::log::error("GameEndValues on '{}': no race director (GameManager.GM) to show",
                           engine::path_of(game_object()));
        return;
    }
    const racerValues& player = director->playerValues;
    set_text(playerInfo.player_Name, player.player_Name);
    set_text(playerInfo.race_Time, FormatTime(player.race_Time) + " sec");
    set_text(playerInfo.top_Speed, speed_text(player.top_Speed));

    const auto* scenes = world().service<engine::SceneManager>();
    engine::PrefStore* prefs = world().prefs();
    // Both services are needed: the scene index tells which level the time belongs to, and the
    // preferences keep it. Without either one the best-time text stays as it was, and the rest of
    // the panel is still filled.
    if (scenes && prefs) {
        const BestTime best = record_best_time(*prefs, scenes->active_index(), player.race_Time);
        set_text(best_Record, FormatTime(best.shown) + " sec");
    } else {
        // If the scene manager is there, the preference store must be the missing one; when both
        // are missing the message names the scene manager.
        engine::log::error("GameEndValues on '{}': no {} to keep the best time in", engine::path_of(game_object()),
                           scenes ? "preference store" : "scene manager");
    }

    set_text(opponentInfo.player_Name, director->opponentValues.player_Name);
}

void GameEndValues::on_frame() {
    const GameManager* director = GameManager::GM.get();
    if (!director) return;
    const racerValues& opponent = director->opponentValues;
    set_text(opponentInfo.race_Time, FormatTime(opponent.race_Time) + " sec");
    set_text(opponentInfo.top_Speed, speed_text(opponent.top_Speed));
}

}  // namespace game
