/*
 * Saves numbered pictures on a key press. Start-up binds `numbers_` to the preference store, and
 * each later frame that sees K takes a number before it looks for a capture service. An empty
 * `numbers_` means no store was found, and K then does nothing.
 */
#include "game/fx/capture_screen.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/screen_capture.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/pref_keys.h"

namespace game {

void CaptureScreen::describe(engine::ClassBuilder<CaptureScreen>& c) { c.field("num", &CaptureScreen::num); }

void CaptureScreen::on_start() {
    if (engine::PrefStore* prefs = world().prefs()) {
        numbers_.emplace(*prefs);
        num = prefs->get_int(keys::Screenshot, 1);
    } else {
        engine::log::error("CaptureScreen on '{}': no preference store; screenshots are not numbered",
                           engine::path_of(game_object()));
    }
}

void CaptureScreen::on_frame() {
    if (!numbers_ || !world().input().key_down("K")) return;
    const int number = numbers_->take();
    // Keeps the field one ahead: taking 7 names the file Screenshot7.png and leaves 8 here.
    num = number + 1;
    const std::string file = "Screenshot" + std::to_string(number) + ".png";
    if (auto* capture = world().service<engine::ScreenCapture>())
        capture->capture(file, multiplier);
    else
        engine::log::info("CaptureScreen: no screen to capture; {} not taken", file);
}

}  // namespace game
