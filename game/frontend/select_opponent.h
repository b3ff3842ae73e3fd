#pragma once
// selectOpponent: the rival screen's play button. Starts level `current` (set by the carousel)
// through the menu controller.

#include "engine/core/component.h"

namespace game {

class MainMenuController;

class selectOpponent : public engine::Component {
public:
    static constexpr std::string_view class_name = "selectOpponent";
    static void describe(engine::ClassBuilder<selectOpponent>& c);

    void PlaySelectedOpponent();

    int current = 1;  // the level number the button starts
    engine::Ref<MainMenuController> MC;
};

}  // namespace game
