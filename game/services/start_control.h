#pragma once
// StartControl: the bootstrap's start button. It is shown only on a start that waits for it
// (the saved int "IsFirsttime" is not 1, so the bootstrap does not begin by itself).

#include "engine/core/component.h"

namespace game {

class StartControl final : public engine::Component {
public:
    static constexpr std::string_view class_name = "StartControl";
    static void describe(engine::ClassBuilder<StartControl>&) {}

protected:
    void on_start() override;
};

}  // namespace game
