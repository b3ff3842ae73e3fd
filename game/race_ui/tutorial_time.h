#pragma once
// TutorialTime: the tutorial's gear hint. Each time its object is activated it looks at the
// player car's gear half a second of real time later (so the check ends even while a hint
// step holds the game frozen) and, with the car in gear index 3, shows the first gear hint.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

#include <vector>

namespace vehicle {
class Gearbox;
class VehicleSpawner;
}  // namespace vehicle

namespace game {

class HDK_CameraShake;

class TutorialTime final : public engine::Component {
public:
    static constexpr std::string_view class_name = "TutorialTime";
    static void describe(engine::ClassBuilder<TutorialTime>& c);

    static constexpr int hint_gear = 3;  // the second forward gear

    engine::Routine WaitForIT();

    // Scene fields.
    int temp = 0;  // the check passes only while temp < the number of gears
    std::vector<engine::Ref<engine::GameObject>> gears;  // only the first is shown
    engine::Ref<vehicle::VehicleSpawner> Vm;
    engine::Ref<HDK_CameraShake> cm;  // carried for the scene; not consulted

protected:
    void on_activate() override;

private:
    vehicle::Gearbox* gearbox() const;
};

}  // namespace game
