/*
 * Looks up classes by name in the registry, and members by name within a class, with linear scans
 * that return null when nothing matches. Registry entries hold either a ready ClassInfo or a
 * function that builds one when the entry is first asked for it.
 */
#include "engine/core/class_info.h"

#include <algorithm>

namespace engine {

namespace {
template <class T>
const T* find_named(const std::vector<T>& items, std::string_view name) {
    auto it = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.name == name; });
    // Points into the vector itself, so the result is valid only while that vector is neither
    // changed nor destroyed.
    return it == items.end() ? nullptr : &*it;
}
}  // namespace

const FieldInfo* ClassInfo::field(std::string_view n) const { return find_named(fields, n); }
const MethodInfo* ClassInfo::method(std::string_view n) const { return find_named(methods, n); }
const RoutineInfo* ClassInfo::routine(std::string_view n) const { return find_named(routines, n); }
const StaticInfo* ClassInfo::static_field(std::string_view n) const { return find_named(statics, n); }

void ClassRegistry::add(const ClassInfo& info) {
    if (find(info.name)) return;
    entries_.push_back(Entry{info.name, nullptr, &info});
}

void ClassRegistry::add(std::string_view name, const ClassInfo& (*build)()) {
    // Compares names directly instead of calling find(), which would build the matching class's
    // information. The first registration of a name stays.
    for (const Entry& e : entries_)
        if (e.name == name) return;
    entries_.push_back(Entry{name, build, nullptr});
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e.get();
    return nullptr;
}

std::vector<const ClassInfo*> ClassRegistry::all() const {
    std::vector<const ClassInfo*> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(&e.get());
    return out;
}

}  // namespace engine
