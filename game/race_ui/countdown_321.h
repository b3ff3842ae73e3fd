#pragma once
// _321: the countdown overlay. Raises GameStart when its clip ends (the clip's last event
// calls AnimEnd) or at once when Return goes down during the countdown, unpaused, which skips
// the rest of it.

#include "engine/core/component.h"

namespace game {

class _321 : public engine::Component {
public:
    static constexpr std::string_view class_name = "_321";
    static void describe(engine::ClassBuilder<_321>& c) { c.method("AnimEnd", &_321::AnimEnd); }

    void AnimEnd();

protected:
    void on_frame() override;
};

}  // namespace game
