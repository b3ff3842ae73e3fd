#pragma once
// The physics classes that scene files may name.

namespace engine {
class ClassRegistry;
void add_physics_classes(ClassRegistry& registry);
}  // namespace engine
