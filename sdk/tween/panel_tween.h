#pragma once
// PanelTween: the UI tween helper. A panel opens and closes over `duration` seconds, on the
// scaled clock or, with `real_time`, on the real one (so it runs while the game is paused).
// Opening switches the panel's object on at once; it switches off when fully closed. The
// renderer draws the panel by its `openness`; headless runs keep the value.
//
// toggle() opens a closed (or closing) panel and closes an open (or opening) one.

#include "engine/core/component.h"

namespace sdk {

class PanelTween : public engine::Component {
public:
    static constexpr std::string_view class_name = "PanelTween";
    static void describe(engine::ClassBuilder<PanelTween>& c) {
        c.field("openness", &PanelTween::openness)
            .field("duration", &PanelTween::duration)
            .field("real_time", &PanelTween::real_time)
            .method("toggle", &PanelTween::toggle)
            .method("open", &PanelTween::open)
            .method("close", &PanelTween::close);
    }

    float openness = 0;     // 0 closed .. 1 open; a scene sets 1 for a panel that starts open
    float duration = 0.5f;  // seconds for a full open or close
    bool real_time = false;

    void toggle();
    void open();
    void close();
    // Open or on its way to open.
    bool is_open() const { return direction_ != 0 ? direction_ > 0 : openness >= 0.5f; }
    bool is_moving() const { return direction_ != 0; }

protected:
    void on_frame() override;

private:
    void settle();

    int direction_ = 0;  // +1 opening, -1 closing, 0 at rest
};

}  // namespace sdk
