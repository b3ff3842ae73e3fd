/*
 * Counts in an endless routine that waits, adds one and refreshes the label.
 */
#include "game/demo/demo_clock.h"

#include "engine/core/world.h"
#include "engine/math/number_format.h"

namespace game {

void DemoClock::on_start() {
    show();
    start_routine("Count");
}

engine::Routine DemoClock::Count() {
    while (true) {
        co_await engine::wait_seconds(1);
        ++seconds;
        show();
    }
}

void DemoClock::ResetCount() {
    seconds = 0;
    // Counting starts again from a whole second.
    stop_routine("Count");
    // Without the stop above, a second counter would run beside the first.
    start_routine("Count");
    show();
}

void DemoClock::TogglePause() {
    auto& scale = world().time().scale;
    // Resuming sets 1, whatever the scale was before the pause.
    scale = scale == 0 ? 1.0f : 0.0f;
}

void DemoClock::show() {
    if (label) label->text = "Seconds: " + engine::format_00(float(seconds));
}

}  // namespace game
