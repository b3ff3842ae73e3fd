#pragma once
// The renderer's scene classes: MeshRenderer, Decal, Environment.

#include "engine/core/class_info.h"

namespace engine {

void add_render_classes(ClassRegistry& registry);

}  // namespace engine
