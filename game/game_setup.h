#pragma once
// Puts the game into a runtime: the classes that scene files, bindings and the automation
// runner may name, and the hooks through which the vehicle layer follows the race.

namespace engine {
class ClassRegistry;
}

namespace game {
void install(engine::ClassRegistry& registry);
}  // namespace game
