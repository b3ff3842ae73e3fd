#pragma once
// TriggerSystem: the finish line. Its static `Timer` is the race clock's run switch.

#include "engine/core/component.h"

namespace game {

class TriggerSystem : public engine::Component {
public:
    static constexpr std::string_view class_name = "TriggerSystem";
    static void describe(engine::ClassBuilder<TriggerSystem>& c) { c.static_field("Timer", &Timer); }

    static inline bool Timer = false;  // the race clock runs
};

}  // namespace game
