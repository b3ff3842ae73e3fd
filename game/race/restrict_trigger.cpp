/*
 * Resolves each new contact with contact_object and, for the Player tag, calls the static
 * GameManager::AreaUnAvailable; the class keeps no state.
 */
#include "game/race/restrict_trigger.h"

#include "engine/physics/collider.h"
#include "game/race/game_manager.h"
#include "game/race/on_collision.h"

namespace game {

void RestrictTrigger::on_contact_enter(const engine::Contact& contact) {
    const engine::GameObject* other = contact_object(contact);
    if (other && other->compare_tag("Player")) GameManager::AreaUnAvailable();
}

}  // namespace game
