#pragma once
// Codec<T>: how a field of type T is read from a Value (scene file, override, `set`) and
// written back (dumps, automation reads). References to objects are queued in the
// ReadContext and bound once the whole scene exists.

#include "engine/core/input_limits.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Component;

class ClassRegistry;

struct ReadContext {
    struct PendingRef {
        std::string path;    // an object path or "#id", as written
        std::string wanted;  // type name, for messages
        std::function<bool(GameObject* target, std::string& error)> bind;
        int scope = 0;       // which tree the path is relative to (the loader's business)
        std::string where;   // file, object and field, for messages
        const void* target = nullptr;  // the field the binding writes, when it writes one
    };
    std::string error;  // why the last read failed
    std::vector<PendingRef> refs;
    const ClassRegistry* registry = nullptr;  // classes that bindings may name
    int scope = 0;

    // File, object and field of the read, for messages: given as text, or as a builder that
    // makes the text only when a message or a queued reference asks for it (a scene reads
    // thousands of fields and names few).
    using WhereBuilder = std::string (*)(const void* source);
    void set_where(std::string text) {
        where_ = std::move(text);
        where_builder_ = nullptr;
    }
    void set_where(WhereBuilder builder, const void* source) {
        where_builder_ = builder;
        where_source_ = source;
    }
    const std::string& where() {
        if (where_builder_) {
            where_ = where_builder_(where_source_);
            where_builder_ = nullptr;
        }
        return where_;
    }

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
    void queue_ref(std::string path, std::string wanted, std::function<bool(GameObject*, std::string&)> bind,
                   const void* target = nullptr) {
        refs.push_back({std::move(path), std::move(wanted), std::move(bind), scope, where(), target});
    }
    // Drops the queued bindings that would write into [begin, begin + bytes): storage about to
    // be freed, as when a placement's list replaces the list a prefab read before.
    void forget_refs_into(const void* begin, std::size_t bytes) {
        const auto* first = static_cast<const unsigned char*>(begin);
        std::erase_if(refs, [&](const PendingRef& r) {
            const auto* at = static_cast<const unsigned char*>(r.target);
            return at && std::less_equal<>()(first, at) && std::less<>()(at, first + bytes);
        });
    }

private:
    std::string where_;
    WhereBuilder where_builder_ = nullptr;
    const void* where_source_ = nullptr;
};

std::string describe_value(const Value& v);  // short text of a value for messages

// A number that fits a float (finite, at most FLT_MAX across), as a float.
[[nodiscard]] bool number_as_float(const Value& v, float& out);

template <class T, class = void>
struct Codec;  // no codec: the field type cannot appear in a scene

template <>
struct Codec<bool> {
    static std::string_view type_name() { return "bool"; }
    static bool read(const Value& v, bool& out, ReadContext& ctx) {
        if (!v.is_bool()) return ctx.fail("expected a bool, found " + describe_value(v));
        out = v.as_bool();
        return true;
    }
    static Value write(bool b) { return b; }
};

template <>
struct Codec<int> {
    static std::string_view type_name() { return "int"; }
    static bool read(const Value& v, int& out, ReadContext& ctx) {
        if (!v.is_int() || v.as_int() < std::numeric_limits<int>::min() || v.as_int() > std::numeric_limits<int>::max())
            return ctx.fail("expected an integer, found " + describe_value(v));
        out = int(v.as_int());
        return true;
    }
    static Value write(int i) { return i; }
};

// Bit sets such as layer masks.
template <>
struct Codec<std::uint32_t> {
    static std::string_view type_name() { return "unsigned integer"; }
    static bool read(const Value& v, std::uint32_t& out, ReadContext& ctx) {
        if (!v.is_int() || v.as_int() < 0 || v.as_int() > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
            return ctx.fail("expected an integer from 0 to 4294967295, found " + describe_value(v));
        out = std::uint32_t(v.as_int());
        return true;
    }
    static Value write(std::uint32_t u) { return std::int64_t(u); }
};

template <>
struct Codec<float> {
    static std::string_view type_name() { return "float"; }
    static bool read(const Value& v, float& out, ReadContext& ctx) {
        if (!v.is_number()) return ctx.fail("expected a number, found " + describe_value(v));
        if (!number_as_float(v, out)) return ctx.fail("expected a number within a float's range, found " + describe_value(v));
        return true;
    }
    static Value write(float f) { return f; }
};

template <>
struct Codec<std::string> {
    static std::string_view type_name() { return "string"; }
    static bool read(const Value& v, std::string& out, ReadContext& ctx) {
        if (!v.is_string()) return ctx.fail("expected a string, found " + describe_value(v));
        out = v.as_string();
        return true;
    }
    static Value write(const std::string& s) { return s; }
};

// Reads a fixed number of floats from an array value.
bool read_floats(const Value& v, float* out, std::size_t count, ReadContext& ctx);

template <>
struct Codec<Vec2> {
    static std::string_view type_name() { return "Vec2"; }
    static bool read(const Value& v, Vec2& out, ReadContext& ctx) {
        float f[2];
        if (!read_floats(v, f, 2, ctx)) return false;
        out = {f[0], f[1]};
        return true;
    }
    static Value write(const Vec2& p) { return Value::Array{p.x, p.y}; }
};

template <>
struct Codec<Vec3> {
    static std::string_view type_name() { return "Vec3"; }
    static bool read(const Value& v, Vec3& out, ReadContext& ctx) {
        float f[3];
        if (!read_floats(v, f, 3, ctx)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
    static Value write(const Vec3& p) { return Value::Array{p.x, p.y, p.z}; }
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
    static std::string_view type_name() { return "rotation"; }
    static bool read(const Value& v, Quat& out, ReadContext& ctx) {
        Vec3 e;
        if (!Codec<Vec3>::read(v, e, ctx)) return false;
        out = from_euler(e);
        return true;
    }
    static Value write(const Quat& q) { return Codec<Vec3>::write(to_euler(q)); }
};

template <>
struct Codec<Color> {
    static std::string_view type_name() { return "Color"; }
    static bool read(const Value& v, Color& out, ReadContext& ctx);
    static Value write(const Color& c);
};

template <>
struct Codec<Curve> {
    static std::string_view type_name() { return "Curve"; }
    static bool read(const Value& v, Curve& out, ReadContext& ctx);
    static Value write(const Curve& c);
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string type_name() { return "list of " + std::string(Codec<T>::type_name()); }
    static bool read(const Value& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.is_array()) return ctx.fail("expected a list, found " + describe_value(v));
        const auto& items = v.as_array();
        forget_refs_in(out, ctx);  // a list read before (a prefab's) is replaced, not bound
        out.clear();
        out.resize(items.size());  // sized once: queued references point into it
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!Codec<T>::read(items[i], out[i], ctx)) {
                ctx.error = "item " + std::to_string(i) + ": " + ctx.error;
                return false;
            }
        }
        return true;
    }
    static Value write(const std::vector<T>& list) {
        Value::Array a;
        for (const auto& item : list) a.push_back(Codec<T>::write(item));
        return a;
    }
    static void forget_refs_in(const std::vector<T>& list, ReadContext& ctx) {
        if (list.empty()) return;
        ctx.forget_refs_into(list.data(), list.size() * sizeof(T));
        if constexpr (requires(const T& item) { Codec<T>::forget_refs_in(item, ctx); })
            for (const auto& item : list) Codec<T>::forget_refs_in(item, ctx);
    }
};

// Object references. Defined in game_object.h, which knows objects and components.
template <class C>
C* find_component_for_ref(GameObject& target);
std::string path_of(const GameObject& object);

template <class T>
struct Codec<Ref<T>> {
    static std::string type_name() {
        if constexpr (std::is_same_v<T, GameObject>)
            return "object reference";
        else
            return "reference to " + std::string(T::class_name);
    }
    static bool read(const Value& v, Ref<T>& out, ReadContext& ctx) {
        out = nullptr;
        if (v.is_null()) return true;
        if (!v.is_string()) return ctx.fail("expected an object path or null, found " + describe_value(v));
        ctx.queue_ref(
            v.as_string(), type_name(),
            [&out](GameObject* target, std::string& error) {
                if constexpr (std::is_same_v<T, GameObject>) {
                    out = target;
                    return true;
                } else {
                    T* found = find_component_for_ref<T>(*target);
                    if (!found) error = "the object has no " + std::string(T::class_name);
                    out = found;
                    return found != nullptr;
                }
            },
            &out);
        return true;
    }
    static Value write(const Ref<T>& r) {
        if (!r) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return path_of(*r.get());
        else
            return path_of(r->game_object());
    }
};

// Enumerations name their values with a free function found by lookup:
//   constexpr std::array<std::pair<Mode, std::string_view>, 2> enum_entries(Mode) { ... }
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string_view type_name() { return "enumeration"; }
    static bool read(const Value& v, E& out, ReadContext& ctx) {
        for (const auto& [value, name] : enum_entries(E{})) {
            if ((v.is_string() && v.as_string() == name) || (v.is_int() && v.as_int() == std::int64_t(value))) {
                out = value;
                return true;
            }
        }
        std::string names;
        for (const auto& entry : enum_entries(E{})) names += (names.empty() ? "" : ", ") + std::string(entry.second);
        return ctx.fail("expected one of " + names + ", found " + describe_value(v));
    }
    static Value write(E e) {
        for (const auto& [value, name] : enum_entries(E{}))
            if (value == e) return std::string(name);
        return std::int64_t(e);
    }
};

template <class T>
GameObject* ref_target(const Ref<T>& r);

// Plain records shown as objects: `static void describe(StructBuilder<S>&)` lists fields.
template <class S>
class StructBuilder {
public:
    struct Field {
        std::string name;
        std::function<bool(S&, const Value&, ReadContext&)> read;
        std::function<Value(const S&)> write;
        std::function<GameObject*(const S&)> target;  // reference members: the object referred to
    };
    template <class F>
    StructBuilder& field(std::string name, F S::*member) {
        fields.push_back({std::move(name), [member](S& s, const Value& v, ReadContext& ctx) {
                              return Codec<F>::read(v, s.*member, ctx);
                          },
                          [member](const S& s) { return Codec<F>::write(s.*member); }, {}});
        if constexpr (requires(const F& f) { ref_target(f); })
            fields.back().target = [member](const S& s) { return ref_target(s.*member); };
        return *this;
    }
    std::vector<Field> fields;
};

template <class S>
concept DescribedStruct = std::is_class_v<S> && requires(StructBuilder<S>& b) { S::describe(b); };

template <class S>
const StructBuilder<S>& struct_fields() {
    static const StructBuilder<S> fields = [] {
        StructBuilder<S> b;
        S::describe(b);
        return b;
    }();
    return fields;
}

template <class S>
struct Codec<S, std::enable_if_t<DescribedStruct<S>>> {
    static std::string_view type_name() { return "record"; }
    static bool read(const Value& v, S& out, ReadContext& ctx) {
        if (!v.is_object()) return ctx.fail("expected an object, found " + describe_value(v));
        for (const auto& entry : v.as_object()) {
            const std::string& key = entry.first;
            const Value& item = entry.second;
            const auto& fields = struct_fields<S>().fields;
            auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == key; });
            if (it == fields.end()) return ctx.fail("unknown field '" + limits::shorten(key) + "'");
            if (!it->read(out, item, ctx)) {
                ctx.error = key + ": " + ctx.error;
                return false;
            }
        }
        return true;
    }
    static Value write(const S& s) {
        Value::Object o;
        for (const auto& f : struct_fields<S>().fields) o.emplace_back(f.name, f.write(s));
        return o;
    }
};

}  // namespace engine
