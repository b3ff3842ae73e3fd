#pragma once
// CaptureScreen: K saves a numbered screenshot, Screenshot<N>.png, at 4 times the screen
// resolution, and stores the next number. With no screen to capture (headless) the number
// still advances, so every press is accounted for; the log says the picture was not taken.

#include "engine/core/component.h"
#include "game/progress/progress.h"

#include <optional>

namespace game {

class CaptureScreen : public engine::Component {
public:
    static constexpr std::string_view class_name = "CaptureScreen";
    static constexpr int multiplier = 4;
    static void describe(engine::ClassBuilder<CaptureScreen>& c);

    int num = 1;  // the number of the next screenshot

protected:
    void on_start() override;
    void on_frame() override;

private:
    std::optional<ScreenshotNumbers> numbers_;
};

}  // namespace game
