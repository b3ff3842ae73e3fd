#pragma once
// CustomEvents: a list of parameterless callbacks invoked in list order. Scenes configure
// it as bindings to methods of components; code may add its own listeners.
//
// In a scene file:
//   "on_click": [ { "target": "Canvas/Menu", "call": "MenuController.Btn_Play" },
//                 { "target": "#fader", "call": "Fader.FadeTo", "arg": 0.5 } ]
// Bindings are resolved once the scene is built; a call then costs one function call.

#include "engine/core/codec.h"
#include "engine/core/ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CustomEvents {
public:
    struct Binding {
        std::string class_name;  // empty for a listener added in code
        std::string method;
        Ref<Component> target;   // a binding whose target is gone is skipped
        std::function<void()> call;
    };

    void add(std::function<void()> call) { bindings_.push_back({{}, {}, {}, std::move(call)}); }
    void add(Binding binding) { bindings_.push_back(std::move(binding)); }
    void clear() { bindings_.clear(); }
    // Calls every binding in order. A callback may change the list; this call goes on with
    // the list as it was.
    void invoke() const;

    const std::vector<Binding>& bindings() const { return bindings_; }
    bool empty() const { return bindings_.empty(); }
    // Whether a binding calls Class.Method (the automation runner finds buttons this way).
    bool calls(std::string_view class_name, std::string_view method) const;

private:
    friend struct Codec<CustomEvents>;
    std::vector<Binding> bindings_;
    std::vector<Value> written_;  // the scene's text of each binding, for dumps
    std::uint64_t generation_ = 0;  // counts reads; bindings queued by an earlier read are dropped
};

template <>
struct Codec<CustomEvents> {
    static std::string_view type_name() { return "event list"; }
    static bool read(const Value& v, CustomEvents& out, ReadContext& ctx);
    static Value write(const CustomEvents& events);
};

}  // namespace engine
