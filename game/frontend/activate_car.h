#pragma once
// Activate_Car: shows the chosen car's picture (GameManager::Car_Index) on the image of its own
// object, each time its object is activated.

#include "engine/core/component.h"

#include <string>
#include <vector>

namespace game {

class Activate_Car : public engine::Component {
public:
    static constexpr std::string_view class_name = "Activate_Car";
    static void describe(engine::ClassBuilder<Activate_Car>& c) { c.field("Car_Sprites", &Activate_Car::Car_Sprites); }

    std::vector<std::string> Car_Sprites;  // sprite names, by car index

protected:
    void on_activate() override;
};

}  // namespace game
