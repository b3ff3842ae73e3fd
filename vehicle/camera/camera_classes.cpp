/*
 * Registers both camera components in one call, so that scene files can create them by name.
 */
#include "vehicle/camera/camera_classes.h"

#include "engine/core/class_info.h"
#include "vehicle/camera/camera_control.h"
#include "vehicle/camera/camera_follow.h"

namespace vehicle {

void add_vehicle_camera_classes(engine::ClassRegistry& registry) { registry.add<CameraFollow>().add<CameraControl>(); }

}  // namespace vehicle
