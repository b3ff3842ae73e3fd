/*
 * Passes the level number in current to the menu controller, which starts the timed change to the
 * race, and then reports the button press to analytics.
 */
#include "game/frontend/select_opponent.h"

#include "game/frontend/main_menu_controller.h"
#include "game/frontend/menu_support.h"

namespace game {

void selectOpponent::describe(engine::ClassBuilder<selectOpponent>& c) {
    c.field("current", &selectOpponent::current)
        .field("MC", &selectOpponent::MC).required()
        .method("PlaySelectedOpponent", &selectOpponent::PlaySelectedOpponent);
}

void selectOpponent::PlaySelectedOpponent() {
    MC->TrackSelection_To_GamePlay(current);
    menu::track(*this, "LevelDesignEvents", "ButtonClick", "LevelSelection");
}

}  // namespace game
