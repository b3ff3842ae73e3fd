#pragma once
// The game's classes that scene files, bindings and the automation runner may name.

namespace engine {
class ClassRegistry;
}

namespace game {
void add_game_classes(engine::ClassRegistry& registry);
}  // namespace game
