/*
 * Turns the number of unlocked levels into the state of the rival roster, and a chosen rival into
 * the name and car on show. Activation reads the stored number into playerPosition, which
 * checkLeaderOpen later compares against without reading the store again. The chosen name is also
 * copied to a static of MainMenuController, where it outlasts this component.
 */
#include "game/frontend/new_leader_board.h"

#include "engine/log/log.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/menu_support.h"

namespace game {

void New_LeaderBoard::describe(engine::ClassBuilder<New_LeaderBoard>& c) {
    c.field("Challenge_Button", &New_LeaderBoard::Challenge_Button)
        .field("opponentNames", &New_LeaderBoard::opponentNames)
        .field("cars", &New_LeaderBoard::cars)
        .field("defeatedText", &New_LeaderBoard::defeatedText)
        .field("playerPosition", &New_LeaderBoard::playerPosition)
        .field("selectLeader", &New_LeaderBoard::selectLeader).required()
        .field("currentPlayerName", &New_LeaderBoard::currentPlayerName)
        .method("openRivals", &New_LeaderBoard::openRivals)
        .method("setCurrentReferences", &New_LeaderBoard::setCurrentReferences)
        .method("checkLeaderOpen", &New_LeaderBoard::checkLeaderOpen);
}

void New_LeaderBoard::on_activate() { openRivals(); }

// The open levels are 1 to playerPosition; all of them but the highest have been won.
void New_LeaderBoard::openRivals() {
    playerPosition = menu::levels_unlocked(*this);
    // Button i belongs to level i + 1. With playerPosition 3, buttons 0, 1 and 2 take input and
    // marks 0 and 1 are switched on. Marks are only ever switched on here, so they must start
    // hidden in the scene.
    for (std::size_t i = 0; i < Challenge_Button.size(); ++i)
        menu::set_interactable(Challenge_Button[i], int(i) < playerPosition);
    for (std::size_t i = 0; i < defeatedText.size() && int(i) < playerPosition - 1; ++i)
        menu::set_active(defeatedText[i], true);
}

void New_LeaderBoard::setCurrentReferences(int index) {
    // A rival without a name leaves both name fields at the previous choice; the car switching
    // below still runs.
    if (index >= 0 && index < int(opponentNames.size())) {
        currentPlayerName = opponentNames[std::size_t(index)];
        MainMenuController::opponentName = currentPlayerName;
        engine::log::info("rival selected: {}", currentPlayerName);
    } else {
        engine::log::error("New_LeaderBoard on '{}': rival {} has no name in opponentNames",
                           engine::path_of(game_object()), index);
    }
    for (const auto& car : cars) menu::set_active(car, false);
    // Entry 0 is hidden with the rest but never shown, hence the shift: rival 2 shows entry 3. A
    // rival outside 0 to 8, or beyond the list, leaves no car showing.
    if (index >= 0 && index <= 8 && index + 1 < int(cars.size())) menu::set_active(cars[std::size_t(index) + 1], true);
}

// leaderNumber counts from 0, so with playerPosition 3 the numbers 0 to 2 enable the button and 3
// disables it.
void New_LeaderBoard::checkLeaderOpen(int leaderNumber) { selectLeader->interactable = leaderNumber < playerPosition; }

}  // namespace game
