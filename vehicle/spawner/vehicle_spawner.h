#pragma once
// VehicleSpawner: creates the chosen car from its list of car prefabs at its own pose and
// shows the car's speed and gear while it exists.

#include "engine/core/component.h"
#include "engine/ui/text.h"

#include <functional>
#include <string>
#include <vector>

namespace vehicle {

class Gearbox;
class Vehicle;

class VehicleSpawner : public engine::Component {
public:
    static constexpr std::string_view class_name = "VehicleSpawner";
    static void describe(engine::ClassBuilder<VehicleSpawner>& c);

    // Scene fields.
    std::vector<std::string> cars;  // prefab files, by car index
    engine::Ref<engine::Text> speed_label;
    engine::Ref<engine::Text> gear_label;

    // Replaces the car spawned before (if any) with car `index`. Null, with an error logged,
    // when the index names no car or its prefab does not load.
    engine::GameObject* spawn(int index);
    engine::GameObject* new_vehicle() const { return new_vehicle_.get(); }

    // The speed readout: speed in m/s × 2.23694 × 1.5, and the highest such figure so far.
    float speed_figure() const { return speed_figure_; }
    float top_speed() const { return top_speed_; }
    // Told the top speed every frame while a car exists (the game records it).
    std::function<void(float top_speed)> on_top_speed;

    static constexpr float speed_figure_factor = 2.23694f * 1.5f;

protected:
    void on_frame() override;

private:
    engine::Ref<engine::GameObject> new_vehicle_;
    // The spawned car's parts the readout shows, found once at spawn.
    engine::Ref<Vehicle> vehicle_;
    engine::Ref<Gearbox> gearbox_;
    float speed_figure_ = 0;
    float top_speed_ = 0;
};

// The gear label's text for a gear index: "R", "N", or the forward gear's number.
std::string gear_text(int gear_index);

}  // namespace vehicle
