#pragma once
// The UI classes that scene files may name.

namespace engine {
class ClassRegistry;
void add_ui_classes(ClassRegistry& registry);
}  // namespace engine
