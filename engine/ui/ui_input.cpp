/*
 * Turns pointer, touch and key state into calls on buttons, sliders, scroll bars and scroll views.
 * Each draw() compares the input with what was held before and routes the mouse, then the touches,
 * then the keys. A press picks the topmost image under the point and climbs from it to the
 * components that take the press and the drag; the Pointer remembers them until release. Keys skip
 * the pointer path and press their button directly, unless a higher canvas covers it.
 */
#include "engine/ui/ui_input.h"

#include "engine/ui/button.h"
#include "engine/ui/button_keys.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"

#include <algorithm>

namespace engine {

namespace {

// One enabled group with blocks_raycasts off is enough to let touches through; disabled groups
// have no say.
bool own_groups_block(const GameObject& o) {
    for (const CanvasGroup* g : o.get_components<CanvasGroup>())
        if (g->enabled() && !g->blocks_raycasts) return false;
    return true;
}

bool contains(const Placement& p, Vec2 canvas_point) {
    // A rectangle squashed flat has no inverse and so contains no point.
    const auto inverse = p.to_canvas.inverse();
    return inverse && p.rect.contains(inverse->apply(canvas_point));
}

// Depth first in draw order: the last image that contains the point is the topmost.
void visit(const GameObject& o, const Placement& p, Vec2 point, bool blocks, Image*& hit) {
    if (!o.active_in_hierarchy()) return;
    // Once a group turns blocking off it stays off for the whole subtree; a group further down
    // cannot turn it back on.
    blocks = blocks && own_groups_block(o);
    if (blocks)
        for (Image* image : o.get_components<Image>())
            if (image->raycast_target && image->is_active_and_enabled() && contains(p, point)) hit = image;
    // A child with its own Canvas is left out because pick() visits that canvas separately, in its
    // own sort order.
    for (const GameObject* child : o.children())
        if (!child->get_component<Canvas>()) visit(*child, place_child(p, *child), point, blocks, hit);
}

template <class T>
T* usable(const GameObject& o) {
    T* t = o.get_component<T>();
    return t && t->is_active_and_enabled() ? t : nullptr;
}

// The nearest button, slider or scroll bar on the object or above it: what a press goes to.
Component* press_handler(const GameObject* o) {
    // On one object a button wins over a slider, and a slider over a scroll bar; disabled or
    // inactive ones are passed over and the climb goes on.
    for (; o; o = o->parent()) {
        if (Button* b = usable<Button>(*o)) return b;
        if (Slider* s = usable<Slider>(*o)) return s;
        if (Scrollbar* s = usable<Scrollbar>(*o)) return s;
    }
    return nullptr;
}

// The nearest slider, scroll bar or scroll view: what a drag goes to.
Component* drag_handler(const GameObject* o) {
    // Buttons are not looked for, so a drag that starts on a button inside a scroll view still
    // finds the scroll view.
    for (; o; o = o->parent()) {
        if (Slider* s = usable<Slider>(*o)) return s;
        if (Scrollbar* s = usable<Scrollbar>(*o)) return s;
        if (ScrollRect* s = usable<ScrollRect>(*o)) return s;
    }
    return nullptr;
}

// A finger could not reach the button: a canvas drawn above its own (a prompt holding the
// game) has a touch target over its middle.
bool covered(const World& world, const Button& button) {
    const auto* rect = button.game_object().get_component<RectTransform>();
    const Canvas* own = rect ? rect->canvas() : nullptr;
    if (!own) return false;
    const Rect bounds = rect->canvas_bounds();
    const UiInput::Hit hit = UiInput::pick(world, own->canvas_to_screen(bounds.min + bounds.size * 0.5f));
    // A hit on a canvas with an equal sort_order does not count as covering.
    return hit.canvas && hit.canvas != own && hit.canvas->sort_order > own->sort_order;
}

}  // namespace

UiInput::UiInput(World& world) : world_(world) {
    world_.add_system(this);
    world_.set_service<UiInput>(this);
}

UiInput::~UiInput() {
    world_.remove_system(this);
    // The service is cleared only if it still points here, so another UiInput registered since
    // then keeps its place.
    if (world_.service<UiInput>() == this) world_.set_service<UiInput>(nullptr);
}

UiInput::Hit UiInput::pick(const World& world, Vec2 screen_point) {
    auto canvases = world.find_all<Canvas>();
    // Sorted from lowest to highest and walked backwards, so the highest canvas is tried first.
    // The stable sort makes equal orders predictable: the one found later is tried first.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        const GameObject& root = canvas->game_object();
        const Vec2 point = canvas->screen_to_canvas(screen_point);
        Image* hit = nullptr;
        // visit() checks groups from the root object down, so those above a nested canvas have to
        // be asked here.
        const bool blocks = !root.parent() || group_blocks_raycasts(*root.parent());
        visit(root, {{}, canvas->rect()}, point, blocks, hit);
        // A canvas with no hit lets the point fall through to the next one below.
        if (hit) return {hit, canvas, point};
    }
    return {};
}

void UiInput::draw(World& world) {
    const Input& input = world.input();
    if (input.pointer_held && !held_) pointer_down(primary_, input.pointer_position);
    else if (input.pointer_held) pointer_moved(primary_, input.pointer_position);
    else if (held_) pointer_up(primary_, input.pointer_position);
    held_ = input.pointer_held;
    route_touches(input);
    route_keys(input);
}

void UiInput::route_touches(const Input& input) {
    // Lifted fingers first: they were released before the new ones came down.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        const auto now = std::find_if(input.touches.begin(), input.touches.end(),
                                      [&](const Input::Touch& t) { return t.id == it->id; });
        if (now != input.touches.end()) {
            ++it;
            continue;
        }
        // The touch is gone from the input, so the finger is released at its last known position.
        pointer_up(it->pointer, it->screen_point);
        it = fingers_.erase(it);
    }
    for (const Input::Touch& touch : input.touches) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == touch.id; });
        if (it == fingers_.end()) {
            // Stored before the press is routed, because pointer_down fills in the Pointer kept
            // inside the list.
            fingers_.push_back({touch.id, touch.position, {}});
            pointer_down(fingers_.back().pointer, touch.position);
        } else {
            it->screen_point = touch.position;
            pointer_moved(it->pointer, touch.position);
        }
    }
}

void UiInput::route_keys(const Input& input) {
    const auto held = [&](const ButtonKeys& keys) {
        return std::any_of(keys.keys.begin(), keys.keys.end(), [&](const std::string& k) { return input.key_held(k); });
    };
    // Released keys let go of the buttons they hold.
    std::erase_if(key_held_, [&](const Ref<ButtonKeys>& keys) {
        // The component no longer exists, so there is nothing to release and the entry is just
        // dropped.
        if (!keys) return true;
        if (held(*keys) && keys->is_active_and_enabled()) return false;
        keys->set_holding(false);
        if (Button* button = keys->game_object().get_component<Button>()) button->release_over();
        return true;
    });
    // The scene is searched only while a key is down: a race driven by fingers costs nothing here.
    if (input.keys_held.empty() && input.keys_down.empty()) return;
    for (ButtonKeys* keys : world_.find_all<ButtonKeys>()) {
        Button* button = keys->game_object().get_component<Button>();
        // A button that these keys already hold is not pressed again on each draw.
        if (!button || keys->holding()) continue;
        // press() comes last because it acts on the button. If it refuses, or the button is
        // covered, nothing is recorded, and a key still down tries again on the next draw.
        if (held(*keys) && !covered(world_, *button) && button->press()) {
            keys->set_holding(true);
            key_held_.push_back(keys);
        }
    }
}

void UiInput::pointer_down(Pointer& p, Vec2 screen_point) {
    const Hit hit = pick(world_, screen_point);
    // A press that hits nothing leaves the pointer without a canvas, so its later moves are
    // ignored.
    if (!hit.image) return;
    p.canvas = hit.canvas;
    p.press_point = p.last_point = hit.canvas_point;
    p.dragging = false;
    Component* pressed = press_handler(&hit.image->game_object());
    // The button is remembered only if it accepted the press, so a refused press gets no release
    // later.
    if (auto* b = dynamic_cast<Button*>(pressed); b && b->press()) p.button = b;
    if (auto* s = dynamic_cast<Slider*>(pressed)) s->point_at(hit.canvas_point);
    if (auto* s = dynamic_cast<Scrollbar*>(pressed)) s->point_at(hit.canvas_point);
    Component* dragged = drag_handler(&hit.image->game_object());
    // One handler is cast to three types, so at most one of these is set. A slider or scroll bar
    // jumps to the point on press and then follows the finger.
    p.slider = dynamic_cast<Slider*>(dragged);
    p.scrollbar = dynamic_cast<Scrollbar*>(dragged);
    p.scroll = dynamic_cast<ScrollRect*>(dragged);
}

void UiInput::pointer_moved(Pointer& p, Vec2 screen_point) {
    if (!p.canvas) return;
    // Converted through the canvas of the press, even if the finger is now over another one.
    const Vec2 point = p.canvas->screen_to_canvas(screen_point);
    if (p.slider) p.slider->point_at(point);
    if (p.scrollbar) p.scrollbar->point_at(point);
    if (p.scroll) {
        // Small movements stay a press. Past the threshold the scroll view takes over: the button
        // is let go and forgotten, and last_point restarts here so the content does not jump by
        // the distance already covered.
        if (!p.dragging && distance(point, p.press_point) >= drag_threshold) {
            p.dragging = true;
            p.last_point = point;
            if (p.button) p.button->release();
            p.button = nullptr;
        }
        if (p.dragging && point != p.last_point) p.scroll->drag(point - p.last_point);
    }
    p.last_point = point;
}

void UiInput::pointer_up(Pointer& p, Vec2 screen_point) {
    if (Button* pressed = p.button.get()) {
        // Picks again at the release point: release_over() needs the topmost image there to lead
        // to the same button, and anything else gets a plain release().
        const Hit hit = pick(world_, screen_point);
        if (hit.image && press_handler(&hit.image->game_object()) == pressed) pressed->release_over();
        else pressed->release();
    }
    // Forgets the canvas and the handlers, so nothing from this press carries into the next.
    p = {};
}

}  // namespace engine
