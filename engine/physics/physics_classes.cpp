/*
 * Registers the rigid body and the box, plane and mesh colliders with a class registry.
 */
#include "engine/physics/physics_classes.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void add_physics_classes(ClassRegistry& registry) {
    registry.add<Rigidbody>().add<BoxCollider>().add<PlaneCollider>().add<MeshCollider>();
}

}  // namespace engine
