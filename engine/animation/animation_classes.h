#pragma once
// The animation classes that scene files may name.

namespace engine {
class ClassRegistry;
void add_animation_classes(ClassRegistry& registry);
}  // namespace engine
