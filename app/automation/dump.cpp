/*
 * Builds engine::Value trees from the preference store, the object tree and the event log, which
 * the runner's dump command prints as JSON. The scene is walked recursively from its roots, and
 * page requests are merged into the events by position in the log. pref_text stands apart: it
 * gives the one-line form that a preference condition reports.
 */
#include "app/automation/dump.h"

#include "app/recorded_pages.h"
#include "engine/core/world.h"
#include "sdk/analytics/analytics.h"

namespace app {

namespace {

engine::Value pref_value(const engine::PrefEntry& e) {
    switch (e.type) {
        case engine::PrefType::Int: return engine::Value(e.int_value);
        case engine::PrefType::Float: return engine::Value(e.float_value);
        case engine::PrefType::String: return engine::Value(e.string_value);
    }
    return {};
}

// Recurses into the children depth first. Defaults are left out, so a reader must take a missing
// tag as Untagged, a missing layer as 0, a missing enabled as true, and missing components or
// children as none.
engine::Value object_value(const engine::GameObject& o) {
    engine::Value::Object node;
    node.emplace_back("name", o.name());
    node.emplace_back("active", o.active_self());
    node.emplace_back("active_in_hierarchy", o.active_in_hierarchy());
    if (o.tag() != "Untagged") node.emplace_back("tag", o.tag());
    if (o.layer() != 0) node.emplace_back("layer", o.layer());
    engine::Value::Array components;
    for (const auto& c : o.components()) {
        engine::Value::Object entry;
        entry.emplace_back("type", c->info().name);
        if (!c->enabled()) entry.emplace_back("enabled", false);
        for (const auto& field : c->info().fields) entry.emplace_back(field.name, field.write(*c));
        components.push_back(std::move(entry));
    }
    if (!components.empty()) node.emplace_back("components", std::move(components));
    engine::Value::Array children;
    for (const engine::GameObject* child : o.children()) children.push_back(object_value(*child));
    if (!children.empty()) node.emplace_back("children", std::move(children));
    return node;
}

}  // namespace

engine::Value dump_prefs(const engine::PrefStore& prefs) {
    engine::Value::Object out;
    for (const auto& e : prefs.entries()) out.emplace_back(e.key, pref_value(e));
    return out;
}

engine::Value dump_scene(const engine::World& world) {
    engine::Value::Array roots;
    for (const engine::GameObject* root : world.roots()) roots.push_back(object_value(*root));
    return roots;
}

engine::Value dump_events(const sdk::Analytics& analytics, const RecordedPages* pages) {
    const auto& events = analytics.events();
    engine::Value::Array out;
    // Counts the events already copied; request.after is how many events go before that request.
    // Four events with requests at 2 and 3 come out as e0 e1 r0 e2 r1 e3. Requests have to come in
    // rising order of after, because next does not go back.
    std::size_t next = 0;
    if (pages)
        for (const auto& request : pages->requests()) {
            for (; next < request.after && next < events.size(); ++next) out.push_back(events[next]);
            out.push_back(request.entry);
        }
    // Adds the events behind the last request. Without pages next is still 0, so this copies the
    // whole list.
    out.insert(out.end(), events.begin() + std::ptrdiff_t(std::min(next, events.size())), events.end());
    return out;
}

std::string pref_text(const engine::PrefEntry& entry) {
    switch (entry.type) {
        case engine::PrefType::Int: return "int " + std::to_string(entry.int_value);
        case engine::PrefType::Float: return "float " + engine::to_json(engine::Value(entry.float_value));
        case engine::PrefType::String: return "string " + engine::to_json(engine::Value(entry.string_value));
    }
    return {};
}

}  // namespace app
