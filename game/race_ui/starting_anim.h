#pragma once
// Starting_Anim: puts the intro cut-scene rig on the car's spawn point each time it is
// activated, so the cut-scene plays where the car stands.

#include "engine/core/component.h"

namespace vehicle {
class VehicleSpawner;
}

namespace game {

class Starting_Anim : public engine::Component {
public:
    static constexpr std::string_view class_name = "Starting_Anim";
    static void describe(engine::ClassBuilder<Starting_Anim>& c);

    engine::Ref<engine::GameObject> CutScene;
    engine::Ref<vehicle::VehicleSpawner> vehicleSpawner;  // its pose is the spawn point
    engine::Ref<engine::GameObject> FadePanel;            // carried for the scene; not read

protected:
    void on_activate() override;
};

}  // namespace game
