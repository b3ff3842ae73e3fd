#pragma once
// JSON pictures of the running game for `dump`: the preference store, the object tree and the
// outgoing events.

#include "engine/core/value.h"
#include "engine/prefs/pref_store.h"

#include <string>

namespace engine {
class World;
}
namespace sdk {
class Analytics;
}

namespace app {

class RecordedPages;

// { "key": value, ... } sorted by key; ints and floats keep their type.
engine::Value dump_prefs(const engine::PrefStore& prefs);
// The roots and their children, with active switches, components and field values.
engine::Value dump_scene(const engine::World& world);
// The analytics events and, when a headless run recorded them, the page requests, in the
// order they happened.
engine::Value dump_events(const sdk::Analytics& analytics, const RecordedPages* pages);
// "int 3", "float 28.5", "string \"037\"".
std::string pref_text(const engine::PrefEntry& entry);

}  // namespace app
