/*
 * Registers the vehicle classes with the engine's registry in one chained call; a further class
 * needs its header included here, since add() takes the type itself, and its own link in the
 * chain.
 */
#include "vehicle/vehicle_classes.h"

#include "engine/core/class_info.h"
#include "vehicle/ai/follow_driver.h"
#include "vehicle/ai/waypoint.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/chassis/wheel.h"
#include "vehicle/drivetrain/drive_force.h"
#include "vehicle/drivetrain/gearbox.h"
#include "vehicle/spawner/vehicle_spawner.h"

namespace vehicle {

void add_vehicle_classes(engine::ClassRegistry& registry) {
    registry.add<Vehicle>()
        .add<Wheel>()
        .add<DrivingAssist>()
        .add<DriveForce>()
        .add<Gearbox>()
        .add<Waypoint>()
        .add<FollowDriver>()
        .add<VehicleSpawner>();
}

}  // namespace vehicle
