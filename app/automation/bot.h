#pragma once
// Built-in drivers for automation runs. A bot presses the same on-screen buttons a person
// would: it revs the launch needle into its window during the countdown, holds the
// accelerator from the start and shifts up at a point of the shift window its policy sets.

#include <optional>
#include <string>

namespace engine {
class Button;
}

namespace app {

class Runtime;

class Bot {
public:
    enum class Policy { Off, Perfect, Early, Late };
    static std::optional<Policy> parse(const std::string& name);

    void set_policy(Runtime& rt, Policy policy);
    Policy policy() const { return policy_; }
    // Called before every frame of the run.
    void before_frame(Runtime& rt);

private:
    void hold_accelerator(Runtime& rt, bool held);
    float shift_point(float early_edge, float late_edge) const;

    Policy policy_ = Policy::Off;
    bool holding_ = false;
    bool armed_ = true;  // may shift once the pitch has climbed to the shift point
    int gear_clicks_ = 0;
};

}  // namespace app
