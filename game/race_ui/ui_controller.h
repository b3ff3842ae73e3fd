#pragma once
// UIController: the in-race UI controller of a level.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class UIController : public engine::Component {
public:
    static constexpr std::string_view class_name = "UIController";
    static void describe(engine::ClassBuilder<UIController>& c) {
        c.field("Perfect_Obj", &UIController::Perfect_Obj).field("Early_Obj", &UIController::Early_Obj).static_field("UC", &UC);
    }

    static inline engine::Ref<UIController> UC;  // set when the controller is created

    engine::Ref<engine::GameObject> Perfect_Obj;  // the perfect-shift banner
    engine::Ref<engine::GameObject> Early_Obj;    // the early-shift banner
};

}  // namespace game
