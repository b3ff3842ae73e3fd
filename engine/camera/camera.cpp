/*
 * Scans the world's cameras in the order find_all gives them and stops at the first whose object
 * carries main_tag.
 */
#include "engine/camera/camera.h"

#include "engine/core/world.h"

namespace engine {

Camera* find_main_camera(const World& world) {
    for (Camera* camera : world.find_all<Camera>())
        if (camera->game_object().compare_tag(Camera::main_tag)) return camera;
    return nullptr;
}

void add_camera_classes(ClassRegistry& registry) { registry.add<Camera>(); }

}  // namespace engine
