/*
 * Switches the prompt on when the object behind a contact carries the Player tag; nothing here
 * switches it off again.
 */
#include "game/race/on_collision.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/race/game_manager.h"

namespace game {

engine::GameObject* contact_object(const engine::Contact& contact) {
    if (!contact.other) return nullptr;
    // The body comes first, so a hit on a child collider is reported as the object that holds the
    // body.
    if (auto* body = contact.other->attached_rigidbody()) return &body->game_object();
    return &contact.other->game_object();
}

void OnCollision::on_start() {
    if (!Prompt) report_missing(*this, "Prompt");
}

void OnCollision::on_contact_enter(const engine::Contact& contact) {
    const engine::GameObject* other = contact_object(contact);
    if (!other || !other->compare_tag("Player")) return;
    if (Prompt && !Prompt->active_self()) Prompt->set_active(true);
}

}  // namespace game
