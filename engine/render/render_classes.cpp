#include "engine/render/render_classes.h"

#include "engine/render/decal.h"
#include "engine/render/environment.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void add_render_classes(ClassRegistry& registry) {
    registry.add<MeshRenderer>().add<Decal>().add<Environment>();
}

}  // namespace engine
