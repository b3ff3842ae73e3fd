#pragma once
// The vehicle camera classes that scene files may name.

namespace engine {
class ClassRegistry;
}

namespace vehicle {
void add_vehicle_camera_classes(engine::ClassRegistry& registry);
}  // namespace vehicle
