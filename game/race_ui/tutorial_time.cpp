/*
 * Logs the car's gear on activation and, after a short real-time wait, reads it again to decide
 * whether the hint shows.
 */
#include "game/race_ui/tutorial_time.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/cameras/hdk_camera_shake.h"
#include "game/fx/null_safe.h"
#include "vehicle/drivetrain/gearbox.h"
#include "vehicle/spawner/vehicle_spawner.h"

namespace game {

void TutorialTime::describe(engine::ClassBuilder<TutorialTime>& c) {
    c.field("temp", &TutorialTime::temp)
        .field("gears", &TutorialTime::gears)
        .field("Vm", &TutorialTime::Vm).required()
        .field("cm", &TutorialTime::cm)
        .routine("WaitForIT", &TutorialTime::WaitForIT);
}

// Looked up afresh on each call and never stored, so a car that appears or is replaced during the
// wait is the one checked.
vehicle::Gearbox* TutorialTime::gearbox() const {
    engine::GameObject* car = Vm ? Vm->new_vehicle() : nullptr;
    return car ? car->get_component_in_children<vehicle::Gearbox>() : nullptr;
}

void TutorialTime::on_activate() {
    const vehicle::Gearbox* box = gearbox();
    if (box)
        engine::log::info("current Gear = {}", box->gear());
    else
        engine::log::error("TutorialTime on '{}': the spawner has no car with a Gearbox",
                           engine::path_of(game_object()));
    start_routine("WaitForIT");
}

engine::Routine TutorialTime::WaitForIT() {
    co_await engine::wait_real_seconds(0.5f);
    const vehicle::Gearbox* box = gearbox();
    // The empty test guards front(): a negative temp passes the size comparison even when the list
    // has no entries.
    if (temp < int(gears.size()) && !gears.empty() && box && box->gear() == hint_gear) set_active(gears.front(), true);
}

}  // namespace game
