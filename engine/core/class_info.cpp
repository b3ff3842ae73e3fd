#include "engine/core/class_info.h"

#include <algorithm>

namespace engine {

namespace {
template <class T>
const T* find_named(const std::vector<T>& items, std::string_view name) {
    auto it = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.name == name; });
    return it == items.end() ? nullptr : &*it;
}
}  // namespace

const FieldInfo* ClassInfo::field(std::string_view n) const { return find_named(fields, n); }
const MethodInfo* ClassInfo::method(std::string_view n) const { return find_named(methods, n); }
const RoutineInfo* ClassInfo::routine(std::string_view n) const { return find_named(routines, n); }
const StaticInfo* ClassInfo::static_field(std::string_view n) const { return find_named(statics, n); }

void ClassRegistry::add(const ClassInfo& info) {
    if (find(info.name)) return;
    classes_.push_back(&info);
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = std::find_if(classes_.begin(), classes_.end(), [&](const ClassInfo* c) { return c->name == name; });
    return it == classes_.end() ? nullptr : *it;
}

}  // namespace engine
