#pragma once
// OnCollision: shows a prompt when the player's car touches this object.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
struct Contact;
}

namespace game {

class OnCollision : public engine::Component {
public:
    static constexpr std::string_view class_name = "OnCollision";
    static void describe(engine::ClassBuilder<OnCollision>& c) { c.field("Prompt", &OnCollision::Prompt); }

    engine::Ref<engine::GameObject> Prompt;

protected:
    void on_start() override;
    void on_contact_enter(const engine::Contact& contact) override;
};

// The object a contact reports for its other side: the other collider's body, or the
// collider's own object when it has no body.
engine::GameObject* contact_object(const engine::Contact& contact);

}  // namespace game
