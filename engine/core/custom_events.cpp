/*
 * Runs a list of calls that a scene can write as a target path, a "Class.Method" text and an
 * optional argument. Reading has two stages: read checks the text and makes one slot per entry,
 * then a binding queued in the ReadContext fills in the slot's call and target once the target
 * object is known. A generation number on the list lets a later read cancel the bindings of an
 * earlier one. An empty class_name marks a listener added by code, which has no written form.
 */
#include "engine/core/custom_events.h"

#include "engine/core/game_object.h"

#include <memory>

namespace engine {

void CustomEvents::invoke() const {
    // Works on a copy, because a called method may change the list; such a change shows at the
    // next invoke.
    const auto bindings = bindings_;
    for (const auto& b : bindings) {
        // A slot from a scene has no target until its binding succeeds, and its call is then still
        // empty; calling an empty std::function throws.
        if (!b.class_name.empty() && !b.target) continue;
        b.call();
    }
}

// Compares names as written, so a binding counts even before its target is bound.
bool CustomEvents::calls(std::string_view class_name, std::string_view method) const {
    for (const auto& b : bindings_)
        if (b.class_name == class_name && b.method == method) return true;
    return false;
}

namespace {

Component* find_by_class(GameObject& object, const ClassInfo* info, std::string_view class_name) {
    for (const auto& c : object.components()) {
        // Without a ClassInfo only the component's own class name can match. The first match in
        // component order wins.
        if (info ? info->is_instance(*c) : c->info().name == class_name) return c.get();
    }
    return nullptr;
}

}  // namespace

bool Codec<CustomEvents>::read(const Value& v, CustomEvents& out, ReadContext& ctx) {
    if (!v.is_array()) return ctx.fail("expected a list of bindings, found " + describe_value(v));
    // Clears code listeners along with earlier entries, and does so before any entry is checked,
    // so a failed read does not keep the old list.
    out.bindings_.clear();
    out.written_.clear();
    // A later read of the same list (a placement's override of a prefab's list) supersedes
    // this one: the bindings queued here must then leave the new slots alone.
    const std::uint64_t generation = ++out.generation_;
    // The queued bindings hold this address, so the list must stay where it is until they have
    // run.
    CustomEvents* list = &out;
    // Slots that the queued bindings fill in, in list order.
    out.bindings_.resize(v.as_array().size());
    for (std::size_t i = 0; i < v.as_array().size(); ++i) {
        const Value& item = v.as_array()[i];
        const std::string at = "binding " + std::to_string(i) + ": ";
        const Value* target = item.find("target");
        const Value* call = item.find("call");
        if (!item.is_object() || !target || !target->is_string() || !call || !call->is_string())
            return ctx.fail(at + "expected {\"target\": path, \"call\": \"Class.Method\"}, found " + describe_value(item));
        for (const auto& [key, ignored] : item.as_object())
            if (key != "target" && key != "call" && key != "arg") return ctx.fail(at + "unknown key '" + key + "'");
        const std::string& text = call->as_string();
        const auto dot = text.find('.');
        // The first dot splits the text: "Door.open" gives "Door" and "open", while "Door",
        // ".open" and "Door." are refused.
        if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
            return ctx.fail(at + "expected \"Class.Method\", found \"" + text + "\"");
        std::string class_name = text.substr(0, dot);
        std::string method = text.substr(dot + 1);
        // With no registry in the context, the class and method names are checked only when the
        // binding runs.
        const ClassInfo* info = ctx.registry ? ctx.registry->find(class_name) : nullptr;
        if (ctx.registry && !info) return ctx.fail(at + "unknown class '" + class_name + "'");
        if (info && !info->method(method)) return ctx.fail(at + class_name + " has no method '" + method + "'");
        const Value arg = item.find("arg") ? *item.find("arg") : Value{};

        out.bindings_[i].class_name = class_name;
        out.bindings_[i].method = method;
        // An argument that is itself a reference resolves with the rest of the scene, in the
        // scope this list was written in.
        ReadContext* outer = &ctx;
        // Copied now, since ctx moves on to other fields before the binding runs. The context
        // itself is held by pointer and must outlive the binding.
        const int scope = ctx.scope;
        const std::string where = ctx.where();
        ctx.queue_ref(target->as_string(), class_name,
                      [list, generation, i, info, arg, outer, scope, where](GameObject* object, std::string& error) {
                          // Being superseded is no error. If a prefab's read took generation 1 and
                          // the override 2, the first read's bindings stop here, before using an
                          // index the new list may not have.
                          if (list->generation_ != generation) return true;
                          auto& slot = list->bindings_[i];
                          Component* c = find_by_class(*object, info, slot.class_name);
                          if (!c) {
                              error = "the object has no " + slot.class_name;
                              return false;
                          }
                          // Looked up in the component's own class, which need not be the class
                          // that was written.
                          const MethodInfo* m = c->info().method(slot.method);
                          if (!m) {
                              error = slot.class_name + " has no method '" + slot.method + "'";
                              return false;
                          }
                          // A null argument counts as none, so "arg": null is accepted here.
                          if (m->parameter.empty() && !arg.is_null()) {
                              error = slot.method + " takes no argument";
                              return false;
                          }
                          // bind may queue references of its own, and queue_ref stamps each with
                          // the context's current scope and place.
                          outer->scope = scope;
                          outer->set_where(where + " (argument of " + slot.method + ")");
                          if (!m->bind(*c, arg, *outer, slot.call)) {
                              error = slot.method + " argument: " + outer->error;
                              return false;
                          }
                          // Set last, so invoke skips the slot until its call is ready.
                          slot.target = c;
                          return true;
                      });
        out.written_.push_back(item);
    }
    return true;
}

Value Codec<CustomEvents>::write(const CustomEvents& events) {
    // Entries go back out as they were read, whether or not their targets were bound.
    Value::Array list = events.written_;
    // The marker only shows that a code listener exists; read would refuse it, as it has no
    // target.
    for (const auto& b : events.bindings_)
        if (b.class_name.empty()) list.push_back(Value::Object{{"call", "(code listener)"}});
    return list;
}

}  // namespace engine
