#pragma once
// RestrictTrigger: the player's car touching this object brings up the restricted-area prompt.

#include "engine/core/component.h"

namespace engine {
struct Contact;
}

namespace game {

class RestrictTrigger : public engine::Component {
public:
    static constexpr std::string_view class_name = "RestrictTrigger";
    static void describe(engine::ClassBuilder<RestrictTrigger>&) {}

protected:
    void on_contact_enter(const engine::Contact& contact) override;
};

}  // namespace game
