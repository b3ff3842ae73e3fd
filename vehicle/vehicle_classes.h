#pragma once
// The vehicle classes that scene files may name.

namespace engine {
class ClassRegistry;
}

namespace vehicle {
void add_vehicle_classes(engine::ClassRegistry& registry);
}  // namespace vehicle
