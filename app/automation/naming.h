#pragma once
// How automation scripts name objects and values in the running game.

#include "engine/core/value.h"

#include <optional>
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace app {

class Runtime;

// X: a path, "@Class.field", "@Class.record.field" (a reference inside a record field) or
// "handler:Class.Method". Null, with the reason, when nothing live answers to it.
engine::GameObject* find_object(Runtime& rt, const std::string& name, std::string& error);

// A value: "@Class.field.sub", "@Class.ref.Component.field", "@Class.record.ref.Component.field",
// "Class.field.sub" or an engine value.
std::optional<engine::Value> read_value(Runtime& rt, const std::string& name, std::string& error);
// What `set` writes: any value above but an engine one other than time.scale, or a saved
// preference "pref.int.KEY", "pref.float.KEY", "pref.string.KEY".
bool write_value(Runtime& rt, const std::string& name, const engine::Value& value, std::string& error);

// Text form of a value as a comparison sees it: strings bare, everything else as JSON.
std::string value_text(const engine::Value& v);

}  // namespace app
