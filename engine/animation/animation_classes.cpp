/*
 * Registers Animator, so that a ClassRegistry can find it by name.
 */
#include "engine/animation/animation_classes.h"

#include "engine/animation/animator.h"

namespace engine {

void add_animation_classes(ClassRegistry& registry) { registry.add<Animator>(); }

}  // namespace engine
