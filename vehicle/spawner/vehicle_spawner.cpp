/*
 * Swaps one spawned car for another and feeds its speed and gear to two text labels. spawn() loads
 * the prefab, gives it the spawner's pose and keeps references to its parts, which on_frame() then
 * reads. The top speed carries over from car to car, as spawn() does not reset it.
 */
#include "vehicle/spawner/vehicle_spawner.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/number_format.h"
#include "engine/scene/scene_loader.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/drivetrain/gearbox.h"

#include <algorithm>

namespace vehicle {

void VehicleSpawner::describe(engine::ClassBuilder<VehicleSpawner>& c) {
    c.field("cars", &VehicleSpawner::cars)
        .field("speed_label", &VehicleSpawner::speed_label)
        .field("gear_label", &VehicleSpawner::gear_label);
}

std::string gear_text(int gear_index) {
    if (gear_index == Gearbox::reverse_gear) return "R";
    if (gear_index == Gearbox::neutral_gear) return "N";
    // Other indices are shown one lower, so a forward index of 3 reads "2".
    return std::to_string(gear_index - 1);
}

engine::GameObject* VehicleSpawner::spawn(int index) {
    const std::string where = engine::path_of(game_object());
    if (index < 0 || index >= int(cars.size())) {
        engine::log::error("{}: no car {} in a list of {}", where, index, cars.size());
        return nullptr;
    }
    auto* loader = world().service<engine::SceneLoader>();
    if (!loader) {
        engine::log::error("{}: no scene loader to spawn cars with", where);
        return nullptr;
    }
    std::string error;
    engine::GameObject* car = loader->instantiate(cars[std::size_t(index)], nullptr, error);
    if (!car) {
        engine::log::error("{}: cannot spawn car {}: {}", where, index, error);
        return nullptr;
    }
    // The old car goes only once the new one has loaded, so a failed spawn leaves it and its
    // readout in place.
    if (new_vehicle_) world().destroy(*new_vehicle_);
    car->transform().set_position(transform().position());
    car->transform().set_rotation(transform().rotation());
    new_vehicle_ = car;
    vehicle_ = car->get_component<Vehicle>();
    gearbox_ = car->get_component_in_children<Gearbox>(true);
    return car;
}

void VehicleSpawner::on_frame() {
    // A car without a Vehicle on its root object gets no readout at all, not even the gear.
    if (!new_vehicle_ || !vehicle_) return;
    // A speed of 10 gives a figure of about 33.6.
    speed_figure_ = vehicle_->speed() * speed_figure_factor;
    if (speed_label) speed_label->text = engine::format_0(speed_figure_);
    top_speed_ = std::max(top_speed_, speed_figure_);
    if (on_top_speed) on_top_speed(top_speed_);
    if (gear_label && gearbox_) gear_label->text = gear_text(gearbox_->gear());
}

}  // namespace vehicle
