/*
 * Locks the whole list first and then reopens the first buttons up to the unlocked count, so an
 * activation also corrects buttons left open by a higher count before.
 */
#include "game/race_ui/level_checker.h"

#include "engine/ui/image.h"
#include "game/frontend/menu_support.h"

#include <algorithm>

namespace game {

namespace {

// Touches are blocked through the button's Image; with no button or no Image only the overlay
// changes.
void set_open(const engine::Ref<engine::GameObject>& button, const engine::Ref<engine::GameObject>& lock, bool open) {
    if (auto* image = button ? button->get_component<engine::Image>() : nullptr) image->raycast_target = open;
    menu::set_active(lock, !open);
}

}  // namespace

// A lock list shorter than the buttons leaves the extra buttons without an overlay.
void LevelChecker::on_activate() {
    auto lock = [this](std::size_t i) { return i < Levels_Lock.size() ? Levels_Lock[i] : engine::Ref<engine::GameObject>(); };
    for (std::size_t i = 0; i < Levels.size(); ++i) set_open(Levels[i], lock(i), false);
    // The clamp keeps the second loop inside the list: with 10 buttons, a count of 12 opens 10 and
    // -1 opens none.
    const std::size_t open = std::size_t(std::clamp(menu::levels_unlocked(*this), 0, int(Levels.size())));
    for (std::size_t i = 0; i < open; ++i) set_open(Levels[i], lock(i), true);
}

}  // namespace game
