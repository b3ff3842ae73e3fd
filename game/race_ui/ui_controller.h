#pragma once
// UIController: the in-race UI controller of a level.

#include "engine/core/component.h"

namespace game {

class UIController : public engine::Component {
public:
    static constexpr std::string_view class_name = "UIController";
    static void describe(engine::ClassBuilder<UIController>& c) { c.static_field("UC", &UC); }

    static inline engine::Ref<UIController> UC;  // set when the controller is created
};

}  // namespace game
