#pragma once
// The sdk classes that scene files may name.

namespace engine {
class ClassRegistry;
}

namespace sdk {
void add_sdk_classes(engine::ClassRegistry& registry);
}  // namespace sdk
