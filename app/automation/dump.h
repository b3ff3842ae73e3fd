#pragma once
// JSON pictures of the running game for `dump`: the preference store and the object tree.

#include "engine/core/value.h"
#include "engine/prefs/pref_store.h"

#include <string>

namespace engine {
class World;
}

namespace app {

// { "key": value, ... } sorted by key; ints and floats keep their type.
engine::Value dump_prefs(const engine::PrefStore& prefs);
// The roots and their children, with active switches, components and field values.
engine::Value dump_scene(const engine::World& world);
// "int 3", "float 28.5", "string \"037\"".
std::string pref_text(const engine::PrefEntry& entry);

}  // namespace app
