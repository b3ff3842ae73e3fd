#pragma once
// Selected_Car: spawns the chosen car (GameManager::Car_Index) with the vehicle spawner on its
// own object, each time its object is activated.

#include "engine/core/component.h"

namespace game {

class Selected_Car : public engine::Component {
public:
    static constexpr std::string_view class_name = "Selected_Car";
    static void describe(engine::ClassBuilder<Selected_Car>&) {}

protected:
    void on_activate() override;
};

}  // namespace game
