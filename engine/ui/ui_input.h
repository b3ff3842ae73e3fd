#pragma once
// UiInput: routes the pointers of engine::Input to the UI: the primary pointer and every
// other finger, each on its own (one thumb holds the accelerator while another taps shift),
// and the keys of ButtonKeys to their buttons.
//
// The touch target under the pointer is the topmost image with raycast_target on: active
// and enabled, under an active and enabled canvas, with no canvas group above it that lets
// raycasts through, and containing the point. Topmost means the highest canvas sort order,
// then the last in draw order (depth first, children after their parent, later siblings
// after earlier ones). The image hands the pointer to the nearest button, slider or scroll
// bar on its object or above it; a drag goes to the nearest slider, scroll bar or scroll
// view. A target with no such handler simply swallows the pointer.
//
//   pointer goes down: press the button (press bindings), or set the slider / scroll bar
//     under the finger;
//   pointer moves while held: sliders and scroll bars follow; a scroll view takes over
//     once the finger has moved drag_threshold from its press, and the button it took
//     over from is released without a click;
//   pointer comes up: the pressed button is released (release bindings) and clicks when
//     the pointer is still over it; a press on one button and a release over another
//     clicks neither.
//   a ButtonKeys key goes down: its button is pressed, as by a finger; when none of its keys
//     is held any more, released over it (a click). As for a finger, a button covered by a
//     canvas of a higher sort order (a touch target over its middle) takes no key.
//
// Constructing one joins the world as a system and a service; destroying it leaves. The
// routing runs in the draw step, just before the UI is drawn, so each picture shows its
// frame's touches and every script sees their effects from the next frame tick on.

#include "engine/core/world.h"
#include "engine/ui/rect.h"

#include <cstdint>
#include <vector>

namespace engine {

class Button;
class ButtonKeys;
class Canvas;
class Image;
class ScrollRect;
class Scrollbar;
class Slider;

class UiInput : public WorldSystem {
public:
    static constexpr float drag_threshold = 10;  // canvas units

    explicit UiInput(World& world);
    ~UiInput() override;
    UiInput(const UiInput&) = delete;
    UiInput& operator=(const UiInput&) = delete;

    void draw(World& world) override;

    struct Hit {
        Image* image = nullptr;  // null: no touch target there
        Canvas* canvas = nullptr;
        Vec2 canvas_point;       // the screen point in that canvas's units
    };
    // The topmost touch target under a point in screen pixels.
    static Hit pick(const World& world, Vec2 screen_point);

    // The button the primary pointer holds down.
    Button* pressed_button() const { return primary_.button.get(); }

private:
    // One finger (or the mouse) from its press to its release.
    struct Pointer {
        Ref<Canvas> canvas;  // of the press
        Vec2 press_point;    // canvas units
        Vec2 last_point;
        Ref<Button> button;
        Ref<Slider> slider;
        Ref<Scrollbar> scrollbar;
        Ref<ScrollRect> scroll;
        bool dragging = false;
    };
    struct Finger {
        std::int64_t id = 0;
        Vec2 screen_point;  // where it was last seen
        Pointer pointer;
    };

    void route_touches(const Input& input);
    void route_keys(const Input& input);
    void pointer_down(Pointer& p, Vec2 screen_point);
    void pointer_moved(Pointer& p, Vec2 screen_point);
    void pointer_up(Pointer& p, Vec2 screen_point);

    World& world_;
    bool held_ = false;
    Pointer primary_;
    std::vector<Finger> fingers_;  // the other fingers down
    std::vector<Ref<ButtonKeys>> key_held_;  // holding their buttons down
};

}  // namespace engine
