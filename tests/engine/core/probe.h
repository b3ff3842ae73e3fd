#pragma once
// A component that writes every callback it gets into a shared journal, so tests can
// compare the order of callbacks with what they expect.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

#include <string>
#include <vector>

namespace test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> entries;
    return entries;
}

class Probe : public engine::Component {
public:
    static constexpr std::string_view class_name = "Probe";
    static void describe(engine::ClassBuilder<Probe>& c) { c.field("label", &Probe::label); }

    std::string label;

protected:
    void note(const char* what) { journal().push_back((label.empty() ? game_object().name() : label) + "." + what); }
    void on_create() override { note("create"); }
    void on_activate() override { note("activate"); }
    void on_start() override { note("start"); }
    void on_frame() override { note("frame"); }
    void on_late_frame() override { note("late"); }
    void on_physics() override { note("physics"); }
    void on_deactivate() override { note("deactivate"); }
    void on_destroy() override { note("destroy"); }
    void on_quit() override { note("quit"); }
};

}  // namespace test
