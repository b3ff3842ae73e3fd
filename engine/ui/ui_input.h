#pragma once
// UiInput: routes the primary pointer (engine::Input) to the UI.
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
//
// Constructing one joins the world as a system and a service; destroying it leaves. The
// routing runs in the draw step, just before the UI is drawn, so each picture shows its
// frame's touches and every script sees their effects from the next frame tick on.

#include "engine/core/world.h"
#include "engine/ui/rect.h"

namespace engine {

class Button;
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

    Button* pressed_button() const { return button_.get(); }

private:
    void pointer_down(Vec2 screen_point);
    void pointer_moved(Vec2 screen_point);
    void pointer_up(Vec2 screen_point);

    World& world_;
    bool held_ = false;
    Ref<Canvas> canvas_;  // of the press
    Vec2 press_point_;    // canvas units
    Vec2 last_point_;
    Ref<Button> button_;
    Ref<Slider> slider_;
    Ref<Scrollbar> scrollbar_;
    Ref<ScrollRect> scroll_;
    bool dragging_ = false;
};

}  // namespace engine
