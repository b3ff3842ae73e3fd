/*
 * Resolves the text names used in scripts to objects and values of the running game, and writes
 * values back. A name is split at its dots, its class is looked up in the registry, and the field
 * is then taken from a live component or from the class's statics. Remaining parts lead into
 * sub-fields or through a reference to another component. Failures come back as null, nullopt or
 * false with the reason in error. Lookups of live components share the cache in the runtime.
 */
#include "app/automation/naming.h"

#include "app/runtime.h"
#include "engine/ui/button.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace app {

namespace {

// A name after splitting: "@A.b.c.d" gives live, class_name A, field b and path {c, d}.
struct Name {
    bool live = false;          // "@Class..." (a live component) rather than a static
    std::string class_name;
    std::string field;
    std::vector<std::string> path;  // sub-fields
};

// Checks nothing beyond the leading @. "A" gives an empty field, and an empty text still gives one
// empty part, so parts[0] exists; the callers report the unknown class or field.
Name split(const std::string& text) {
    Name n;
    std::string body = text;
    if (body.starts_with('@')) {
        n.live = true;
        body = body.substr(1);
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = body.find('.', start);
        // At the last part dot is npos, and substr cuts the oversized length down to the end of
        // the text.
        parts.push_back(body.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    n.class_name = parts[0];
    n.field = parts.size() > 1 ? parts[1] : "";
    // The minimum keeps the iterator in range when there is no field: with the one part of "A" it
    // starts at end and the path is empty.
    n.path.assign(parts.begin() + std::min<std::ptrdiff_t>(2, std::ptrdiff_t(parts.size())), parts.end());
    return n;
}

const engine::ClassInfo* find_class(Runtime& rt, const std::string& name, std::string& error) {
    const engine::ClassInfo* info = rt.registry.find(name);
    if (!info) error = "no class named " + name;
    return info;
}

// The first active one, else the first inactive one. An active one found before is kept
// until its reference reads null or it stops being active; an inactive one is looked up anew,
// since an active one takes its place as soon as there is one.
engine::Component* live_component(Runtime& rt, const engine::ClassInfo& info, std::string& error) {
    // A reference into the map, so the assignment below updates the cache entry of this class.
    engine::Ref<engine::Component>& kept = rt.live_components[&info];
    if (engine::Component* c = kept.get(); c && rt.world.usable(*c, false)) return c;
    engine::Component* c = rt.world.find_first(info);
    kept = c;
    if (!c) c = rt.world.find_first(info, true);
    if (!c) error = "no live " + info.name;
    return c;
}

// Steps one level down per key; an empty path gives back the whole value. On failure the message
// shows the JSON of the level where the key was missing, not of the whole field.
std::optional<engine::Value> descend(engine::Value v, const std::vector<std::string>& path, const std::string& name,
                                     std::string& error) {
    for (const auto& key : path) {
        const engine::Value* next = v.find(key);
        if (!next) {
            error = name + ": no sub-field '" + key + "' in " + engine::to_json(v);
            return std::nullopt;
        }
        v = *next;
    }
    return v;
}

// The value at `path` (a field, then sub-fields) of the `sub` component on `target`, the
// object that `reference` names.
std::optional<engine::Value> component_value(engine::GameObject* target, const std::string& reference,
                                             const engine::ClassInfo& sub, const std::vector<std::string>& path,
                                             const std::string& name, std::string& error) {
    if (!target) {
        error = reference + " is not set";
        return std::nullopt;
    }
    // The first path entry is the component's own field and the rest are sub-fields of it. An
    // empty path is treated as an unknown field with an empty name.
    const engine::FieldInfo* sub_field = path.empty() ? nullptr : sub.field(path[0]);
    if (!sub_field) {
        error = sub.name + " has no field '" + (path.empty() ? "" : path[0]) + "'";
        return std::nullopt;
    }
    // The first matching component wins. A sealed class can have no subclasses, so comparing the
    // class record is enough; for other classes an instance of a subclass matches too.
    for (const auto& owned : target->components())
        if (&owned->info() == &sub || (!sub.sealed && sub.is_instance(*owned))) return descend(sub_field->write(*owned), {path.begin() + 1, path.end()}, name, error);
    error = target->name() + " has no " + sub.name;
    return std::nullopt;
}

// "pref.int.KEY", "pref.float.KEY" or "pref.string.KEY": a saved preference, written as the game
// writes it (test set-up: progress a script needs without playing for it).
bool write_pref(Runtime& rt, std::string_view name, const engine::Value& value, std::string& error) {
    // Cuts at the first dot, so a key may hold dots itself: "int.a.b" is the int preference "a.b".
    // Without a dot the key stays empty and is refused below.
    const auto dot = name.find('.');
    const std::string_view type = name.substr(0, dot), key = dot == name.npos ? "" : name.substr(dot + 1);
    if (key.empty() || (type != "int" && type != "float" && type != "string")) {
        error = "expected pref.int.KEY, pref.float.KEY or pref.string.KEY";
        return false;
    }
    if (type == "string") {
        // The comma expression sets the error and then returns false; the refusals below use the
        // same form.
        if (!value.is_string()) return error = "pref.string takes a quoted text", false;
        rt.prefs->set_string(key, value.as_string());
        return true;
    }
    // A value that is no number becomes NaN, which fails both range checks below because they are
    // written as negated comparisons.
    const double number = value.is_number() ? value.as_number() : std::nan("");
    if (type == "int") {
        // The range is tested before the cast, as converting a double outside int's range is
        // undefined. 3.0 passes, 3.5 and 3000000000 do not.
        if (!(number >= INT_MIN && number <= INT_MAX) || number != std::trunc(number))
            return error = "pref.int takes a whole number that fits an int", false;
        rt.prefs->set_int(key, int(number));
        return true;
    }
    // Also turns away infinity and numbers too large for a float.
    if (!(std::abs(number) <= FLT_MAX)) return error = "pref.float takes a finite number", false;
    rt.prefs->set_float(key, float(number));
    return true;
}

}  // namespace

// Tries the prefixes "handler:" and "@" first and takes anything else as an object path for the
// world.
engine::GameObject* find_object(Runtime& rt, const std::string& name, std::string& error) {
    if (name.starts_with("handler:")) {
        // Drops the 8 characters of "handler:"; split then leaves the method name in field.
        const Name n = split(name.substr(8));
        engine::Button* fallback = nullptr;
        // Inactive buttons are searched as well. The first active and enabled one is returned at
        // once, otherwise the first match of any state, so a script can name a button before it is
        // shown.
        for (auto* button : rt.world.find_all<engine::Button>(true)) {
            if (!button->on_click.calls(n.class_name, n.field)) continue;
            if (button->is_active_and_enabled()) return &button->game_object();
            if (!fallback) fallback = button;
        }
        if (fallback) return &fallback->game_object();
        error = "no button calls " + n.class_name + "." + n.field;
        return nullptr;
    }
    if (name.starts_with('@')) {
        const Name n = split(name);
        const engine::ClassInfo* info = find_class(rt, n.class_name, error);
        if (!info) return nullptr;
        const engine::FieldInfo* field = info->field(n.field);
        // @Class.ref, or @Class.record.ref through a plain record of references.
        const bool through_record = field && field->member_target && n.path.size() == 1;
        // Two shapes pass: a reference field with nothing behind it, or a record field with
        // exactly one name behind it. This is settled before the live component is looked up, so a
        // malformed name is reported as such even when no component is live.
        if (!field || !(through_record || (field->target && n.path.empty()))) {
            const std::string record = "@" + n.class_name + "." + n.field;
            if (field && field->member_target)
                error = record + " is a record: name one of its reference fields, " + record + ".FIELD";
            else if (field && field->target)
                error = record + " names an object; nothing may follow it";
            else
                error = n.class_name + " has no reference field '" + n.field + "'";
            return nullptr;
        }
        engine::Component* c = live_component(rt, *info, error);
        if (!c) return nullptr;
        engine::GameObject* target = nullptr;
        if (!through_record) {
            target = field->target(*c);
        } else if (!field->member_target(*c, n.path[0], target)) {
            error = n.class_name + "." + n.field + " has no reference field '" + n.path[0] + "'";
            return nullptr;
        }
        // The reference exists but holds nothing; the caller gets null together with this reason.
        if (!target) error = name + " is not set";
        return target;
    }
    engine::GameObject* found = rt.world.find(name);
    if (!found) error = "no object at '" + name + "'";
    return found;
}

std::optional<engine::Value> read_value(Runtime& rt, const std::string& name, std::string& error) {
    const engine::Time& time = rt.world.time();
    // The engine's own names are compared before splitting, since "time.scale" would otherwise be
    // taken for a static field scale of a class time.
    if (name == "time.scale") return engine::Value(time.scale);
    if (name == "time.game") return engine::Value(time.game);
    if (name == "time.real") return engine::Value(time.real);
    if (name == "frame") return engine::Value(time.frame);
    if (name == "scene.name") return engine::Value(rt.scenes->active_name());
    if (name == "scene.index") return engine::Value(rt.scenes->active_index());

    const Name n = split(name);
    const engine::ClassInfo* info = find_class(rt, n.class_name, error);
    if (!info) return std::nullopt;
    if (n.live) {
        const engine::FieldInfo* field = info->field(n.field);
        if (!field) {
            error = n.class_name + " has no field '" + n.field + "'";
            return std::nullopt;
        }
        engine::Component* c = live_component(rt, *info, error);
        if (!c) return std::nullopt;
        // Through a reference into a component of the object it names: @A.ref.Image.sprite,
        // or @A.record.ref.Text.text through a record's reference.
        if (field->target && !n.path.empty())
            if (const engine::ClassInfo* sub = rt.registry.find(n.path[0]))
                return component_value(field->target(*c), "@" + n.class_name + "." + n.field, *sub,
                                       {n.path.begin() + 1, n.path.end()}, name, error);
        // For "@A.record.ref.Text.text" the path is {ref, Text, text}: path[0] picks the
        // reference, path[1] the component class, and the rest goes to component_value. If path[1]
        // is no registered class or the record has no such reference, the name falls through to
        // the plain sub-field walk.
        engine::GameObject* target = nullptr;
        if (field->member_target && n.path.size() > 1)
            if (const engine::ClassInfo* sub = rt.registry.find(n.path[1]);
                sub && field->member_target(*c, n.path[0], target))
                return component_value(target, "@" + n.class_name + "." + n.field + "." + n.path[0], *sub,
                                       {n.path.begin() + 2, n.path.end()}, name, error);
        // Sub-fields are looked up in the value the field writes out, so their names are the keys
        // of that value.
        return descend(field->write(*c), n.path, name, error);
    }
    // A static field belongs to the class, so this branch needs no live component.
    const engine::StaticInfo* field = info->static_field(n.field);
    if (!field) {
        error = n.class_name + " has no static field '" + n.field + "'";
        return std::nullopt;
    }
    return descend(field->write(), n.path, name, error);
}

// Preferences and time.scale are handled first. A field is then set in three steps: write out its
// current value, replace the named part, and read the result back in.
bool write_value(Runtime& rt, const std::string& name, const engine::Value& value, std::string& error) {
    if (name.rfind("pref.", 0) == 0) return write_pref(rt, std::string_view(name).substr(5), value, error);
    if (name == "time.scale") {
        // Past 100 the physics steps of one frame would never end.
        if (!value.is_number() || !(value.as_number() >= 0 && value.as_number() <= 100)) {
            error = "time.scale takes a number from 0 to 100";
            return false;
        }
        rt.world.time().scale = float(value.as_number());
        return true;
    }
    const Name n = split(name);
    const engine::ClassInfo* info = find_class(rt, n.class_name, error);
    if (!info) return false;

    // A sub-field is set by changing it in the whole value and writing that back.
    auto merged = [&](engine::Value whole) -> std::optional<engine::Value> {
        // Points into the lambda's own copy, so the game is untouched until the copy is read back.
        // Setting "@A.pos.x" to 5 on {x: 1, y: 2} gives {x: 5, y: 2}; with no path the whole value
        // is replaced. Keys must already exist, as none are added.
        engine::Value* at = &whole;
        for (const auto& key : n.path) {
            at = at->find(key);
            if (!at) {
                error = name + ": no sub-field '" + key + "'";
                return std::nullopt;
            }
        }
        *at = value;
        return whole;
    };
    engine::ReadContext ctx;
    if (n.live) {
        const engine::FieldInfo* field = info->field(n.field);
        if (!field) {
            error = n.class_name + " has no field '" + n.field + "'";
            return false;
        }
        engine::Component* c = live_component(rt, *info, error);
        if (!c) return false;
        auto whole = merged(field->write(*c));
        if (!whole) return false;
        // Success needs both a read that returns true and an empty ctx.refs. A value that leaves
        // references to be resolved is reported as an error, because nothing here resolves them.
        if (!field->read(*c, *whole, ctx) || !ctx.refs.empty()) {
            error = name + ": " + (ctx.error.empty() ? "references cannot be set from a script" : ctx.error);
            return false;
        }
        return true;
    }
    const engine::StaticInfo* field = info->static_field(n.field);
    if (!field) {
        error = n.class_name + " has no static field '" + n.field + "'";
        return false;
    }
    auto whole = merged(field->write());
    if (!whole) return false;
    // The same two conditions as for a live field, but without a component to read into.
    if (!field->read(*whole, ctx) || !ctx.refs.empty()) {
        error = name + ": " + (ctx.error.empty() ? "references cannot be set from a script" : ctx.error);
        return false;
    }
    return true;
}

// The ~ condition matches its pattern against this text, so a pattern for a string needs no
// quotes, while other values are matched in their JSON spelling.
std::string value_text(const engine::Value& v) { return v.is_string() ? v.as_string() : engine::to_json(v); }

}  // namespace app
