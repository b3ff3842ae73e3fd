#pragma once
// Reflection: what a component class shows to scene files, bindings and the automation
// runner. Each class lists its fields, callable methods and named routines once, beside its
// declaration:
//
//   class Spinner : public engine::Component {
//   public:
//       static constexpr std::string_view class_name = "Spinner";
//       static void describe(engine::ClassBuilder<Spinner>& c) {
//           c.field("speed", &Spinner::speed).method("Toggle", &Spinner::Toggle).routine("Spin", &Spinner::Spin);
//       }
//       ...
//   };
//
// Names are resolved once (at load or bind time) into these entries, never in a tick.

#include "engine/core/codec.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};

// The object a reference points at (a component's own object for component references).
template <class T>
GameObject* ref_target(const Ref<T>& r);

struct FieldInfo {
    std::string name;
    std::string type;  // for messages: "float", "Ref<Camera>", ...
    std::function<bool(Component&, const Value&, ReadContext&)> read;
    std::function<Value(const Component&)> write;
    // For reference fields: the object referred to (null when unset or gone).
    std::function<GameObject*(const Component&)> target;
    // For record fields: finds the reference member `member` of the record and gives the
    // object it refers to (null when unset or gone); false when there is no such member.
    std::function<bool(const Component&, std::string_view member, GameObject*& target)> member_target;
    // A reference the scene must set: loading a scene that leaves it unset fails.
    bool required = false;
};

// A callable method. `bind` reads the argument once (a binding's constant, or nothing) and
// returns the call, so nothing is looked up or parsed when the call happens.
struct MethodInfo {
    std::string name;
    std::string parameter;  // empty: takes no argument
    std::function<bool(Component&, const Value& argument, ReadContext&, std::function<void()>& call)> bind;
};

struct RoutineInfo {
    std::string name;
    std::string parameter;
    std::function<bool(Component&, const Value& argument, ReadContext&, Routine& out)> make;
};

// A static (process-wide) field of a class, read and set by the automation runner.
struct StaticInfo {
    std::string name;
    std::string type;
    std::function<bool(const Value&, ReadContext&)> read;
    std::function<Value()> write;
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
    std::function<bool(const Component&)> is_instance;
    bool sealed = false;  // nothing derives from the class (final): its own components are all its instances
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<RoutineInfo> routines;
    std::vector<StaticInfo> statics;

    const FieldInfo* field(std::string_view n) const;
    const StaticInfo* static_field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    const RoutineInfo* routine(std::string_view n) const;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // Members may be declared in a base class of T.
    template <class F, class B>
        requires std::is_base_of_v<B, T>
    ClassBuilder& field(std::string name, F B::*member) {
        info_.fields.push_back({std::move(name), std::string(Codec<F>::type_name()),
                                [member](Component& c, const Value& v, ReadContext& ctx) {
                                    return Codec<F>::read(v, static_cast<T&>(c).*member, ctx);
                                },
                                [member](const Component& c) {
                                    return Codec<F>::write(static_cast<const T&>(c).*member);
                                },
                                {}, {}});
        if constexpr (is_ref<F>::value)
            info_.fields.back().target = [member](const Component& c) {
                return ref_target(static_cast<const T&>(c).*member);
            };
        if constexpr (DescribedStruct<F>)
            info_.fields.back().member_target = [member](const Component& c, std::string_view wanted, GameObject*& target) {
                for (const auto& f : struct_fields<F>().fields)
                    if (f.target && f.name == wanted) {
                        target = f.target(static_cast<const T&>(c).*member);
                        return true;
                    }
                return false;
            };
        return *this;
    }

    // Marks the reference field declared just before as one every scene must set.
    ClassBuilder& required() {
        if (info_.fields.empty() || !info_.fields.back().target)
            throw std::logic_error(info_.name + ": required() follows a reference field");
        info_.fields.back().required = true;
        return *this;
    }

    template <class F>
    ClassBuilder& static_field(std::string name, F* variable) {
        info_.statics.push_back({std::move(name), std::string(Codec<F>::type_name()),
                                 [variable](const Value& v, ReadContext& ctx) { return Codec<F>::read(v, *variable, ctx); },
                                 [variable] { return Codec<F>::write(*variable); }});
        return *this;
    }

    template <class B>
        requires std::is_base_of_v<B, T>
    ClassBuilder& method(std::string name, void (B::*fn)()) {
        info_.methods.push_back(
            {std::move(name), {}, [fn](Component& c, const Value&, ReadContext&, std::function<void()>& call) {
                 call = [&c, fn] { (static_cast<T&>(c).*fn)(); };
                 return true;
             }});
        return *this;
    }

    template <class A, class B>
        requires std::is_base_of_v<B, T>
    ClassBuilder& method(std::string name, void (B::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        info_.methods.push_back({std::move(name), std::string(Codec<Arg>::type_name()),
                                 [fn](Component& c, const Value& v, ReadContext& ctx, std::function<void()>& call) {
                                     // Shared storage: a queued reference binds into it later.
                                     auto arg = std::make_shared<Arg>();
                                     if (!Codec<Arg>::read(v, *arg, ctx)) return false;
                                     call = [&c, fn, arg] { (static_cast<T&>(c).*fn)(*arg); };
                                     return true;
                                 }});
        return *this;
    }

    template <class B>
        requires std::is_base_of_v<B, T>
    ClassBuilder& routine(std::string name, Routine (B::*fn)()) {
        info_.routines.push_back({std::move(name), {}, [fn](Component& c, const Value&, ReadContext&, Routine& out) {
                                      out = (static_cast<T&>(c).*fn)();
                                      return true;
                                  }});
        return *this;
    }

    template <class A, class B>
        requires std::is_base_of_v<B, T>
    ClassBuilder& routine(std::string name, Routine (B::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        info_.routines.push_back({std::move(name), std::string(Codec<Arg>::type_name()),
                                  [fn](Component& c, const Value& v, ReadContext& ctx, Routine& out) {
                                      Arg arg{};
                                      if (!Codec<Arg>::read(v, arg, ctx)) return false;
                                      out = (static_cast<T&>(c).*fn)(arg);
                                      return true;
                                  }});
        return *this;
    }

private:
    ClassInfo& info_;
};

template <class T>
concept Described = requires(ClassBuilder<T>& b) {
    { T::class_name } -> std::convertible_to<std::string_view>;
    T::describe(b);
};

// The one ClassInfo of T, built from T::describe on first use. A class without a
// description (a test helper, say) gets an empty one.
template <class T>
const ClassInfo& class_info() {
    static const ClassInfo info = [] {
        ClassInfo i;
        if constexpr (Described<T>) {
            i.name = std::string(T::class_name);
            ClassBuilder<T> builder(i);
            T::describe(builder);
        } else {
            i.name = "(undescribed)";
        }
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            i.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        i.is_instance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        i.sealed = std::is_final_v<T>;
        return i;
    }();
    return info;
}

// The name a class is registered under: its class_name, or that of an undescribed class.
template <class T>
constexpr std::string_view registered_name() {
    if constexpr (Described<T>)
        return T::class_name;
    else
        return "(undescribed)";
}

// The explicit table of classes a scene file may name. A class's information is built when it is
// first found, not when it is added: a run builds only the classes its scenes name, and a
// start-up pays for no others.
class ClassRegistry {
public:
    template <class T>
    ClassRegistry& add() {
        add(registered_name<T>(), &class_info<T>);
        return *this;
    }
    // `info` must outlive the registry.
    void add(const ClassInfo& info);
    const ClassInfo* find(std::string_view name) const;
    // Every class, in the order added (building each one's information).
    std::vector<const ClassInfo*> all() const;

private:
    struct Entry {
        std::string_view name;
        const ClassInfo& (*build)() = nullptr;  // null when `info` is given
        const ClassInfo* info = nullptr;
        const ClassInfo& get() const { return info ? *info : build(); }
    };
    void add(std::string_view name, const ClassInfo& (*build)());

    std::vector<Entry> entries_;
};

}  // namespace engine
