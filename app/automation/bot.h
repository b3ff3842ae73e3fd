#pragma once
// Built-in drivers for automation runs. A bot presses the same on-screen buttons a person
// would: it revs the launch needle into its window during the countdown, holds the
// accelerator from the start and shifts up at a point of the shift window its policy sets.
// A tutorial hint that waits for a control gets that control tapped.

#include "engine/core/ref.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
}
namespace game {
class Car_Inputs_Custom;
class Needle_Rotate;
class Toturial_Events;
}  // namespace game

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
    // A tutorial hint holds the game until its control is tapped: taps it. True if it did.
    bool tap_hint(Runtime& rt);
    float shift_point(float early_edge, float late_edge) const;

    // What the bot watches, found once per scene.
    engine::Ref<game::Needle_Rotate> needle_;
    engine::Ref<game::Car_Inputs_Custom> inputs_;
    engine::Ref<engine::Button> accelerator_, gear_up_;
    // The tutorial's hint steps, active or not, as of the world's arrivals count.
    std::vector<engine::Ref<game::Toturial_Events>> hints_;
    std::uint64_t hints_counted_at_ = std::numeric_limits<std::uint64_t>::max();

    Policy policy_ = Policy::Off;
    bool holding_ = false;
    bool armed_ = true;  // may shift once the pitch has climbed to the shift point
    int gear_clicks_ = 0;
};

}  // namespace app
