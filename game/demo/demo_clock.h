#pragma once
// DemoClock: the demo scene's script. A routine counts scaled seconds into a label; buttons
// reset the count and pause the game.

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace game {

class DemoClock : public engine::Component {
public:
    static constexpr std::string_view class_name = "DemoClock";
    static void describe(engine::ClassBuilder<DemoClock>& c) {
        c.field("label", &DemoClock::label)
            .field("seconds", &DemoClock::seconds)
            .method("ResetCount", &DemoClock::ResetCount)
            .method("TogglePause", &DemoClock::TogglePause)
            .routine("Count", &DemoClock::Count);
    }

    engine::Ref<engine::Text> label;
    int seconds = 0;

    void ResetCount();
    void TogglePause();
    engine::Routine Count();

protected:
    void on_start() override;

private:
    void show();
};

}  // namespace game
