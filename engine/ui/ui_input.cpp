#include "engine/ui/ui_input.h"

#include "engine/ui/button.h"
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

bool own_groups_block(const GameObject& o) {
    for (const CanvasGroup* g : o.get_components<CanvasGroup>())
        if (g->enabled() && !g->blocks_raycasts) return false;
    return true;
}

bool contains(const Placement& p, Vec2 canvas_point) {
    const auto inverse = p.to_canvas.inverse();
    return inverse && p.rect.contains(inverse->apply(canvas_point));
}

// Depth first in draw order: the last image that contains the point is the topmost.
void visit(const GameObject& o, const Placement& p, Vec2 point, bool blocks, Image*& hit) {
    if (!o.active_in_hierarchy()) return;
    blocks = blocks && own_groups_block(o);
    if (blocks)
        for (Image* image : o.get_components<Image>())
            if (image->raycast_target && image->is_active_and_enabled() && contains(p, point)) hit = image;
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
    for (; o; o = o->parent()) {
        if (Button* b = usable<Button>(*o)) return b;
        if (Slider* s = usable<Slider>(*o)) return s;
        if (Scrollbar* s = usable<Scrollbar>(*o)) return s;
    }
    return nullptr;
}

// The nearest slider, scroll bar or scroll view: what a drag goes to.
Component* drag_handler(const GameObject* o) {
    for (; o; o = o->parent()) {
        if (Slider* s = usable<Slider>(*o)) return s;
        if (Scrollbar* s = usable<Scrollbar>(*o)) return s;
        if (ScrollRect* s = usable<ScrollRect>(*o)) return s;
    }
    return nullptr;
}

}  // namespace

UiInput::UiInput(World& world) : world_(world) {
    world_.add_system(this);
    world_.set_service<UiInput>(this);
}

UiInput::~UiInput() {
    world_.remove_system(this);
    if (world_.service<UiInput>() == this) world_.set_service<UiInput>(nullptr);
}

UiInput::Hit UiInput::pick(const World& world, Vec2 screen_point) {
    auto canvases = world.find_all<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        const GameObject& root = canvas->game_object();
        const Vec2 point = canvas->screen_to_canvas(screen_point);
        Image* hit = nullptr;
        const bool blocks = !root.parent() || group_blocks_raycasts(*root.parent());
        visit(root, {{}, canvas->rect()}, point, blocks, hit);
        if (hit) return {hit, canvas, point};
    }
    return {};
}

void UiInput::draw(World& world) {
    const Input& input = world.input();
    if (input.pointer_held && !held_) pointer_down(input.pointer_position);
    else if (input.pointer_held) pointer_moved(input.pointer_position);
    else if (held_) pointer_up(input.pointer_position);
    held_ = input.pointer_held;
}

void UiInput::pointer_down(Vec2 screen_point) {
    const Hit hit = pick(world_, screen_point);
    if (!hit.image) return;
    canvas_ = hit.canvas;
    press_point_ = last_point_ = hit.canvas_point;
    dragging_ = false;
    Component* pressed = press_handler(&hit.image->game_object());
    if (auto* b = dynamic_cast<Button*>(pressed); b && b->press()) button_ = b;
    if (auto* s = dynamic_cast<Slider*>(pressed)) s->point_at(hit.canvas_point);
    if (auto* s = dynamic_cast<Scrollbar*>(pressed)) s->point_at(hit.canvas_point);
    Component* dragged = drag_handler(&hit.image->game_object());
    slider_ = dynamic_cast<Slider*>(dragged);
    scrollbar_ = dynamic_cast<Scrollbar*>(dragged);
    scroll_ = dynamic_cast<ScrollRect*>(dragged);
}

void UiInput::pointer_moved(Vec2 screen_point) {
    if (!canvas_) return;
    const Vec2 point = canvas_->screen_to_canvas(screen_point);
    if (slider_) slider_->point_at(point);
    if (scrollbar_) scrollbar_->point_at(point);
    if (scroll_) {
        if (!dragging_ && distance(point, press_point_) >= drag_threshold) {
            dragging_ = true;
            last_point_ = point;
            if (button_) button_->release();
            button_ = nullptr;
        }
        if (dragging_ && point != last_point_) scroll_->drag(point - last_point_);
    }
    last_point_ = point;
}

void UiInput::pointer_up(Vec2 screen_point) {
    if (Button* pressed = button_.get()) {
        const Hit hit = pick(world_, screen_point);
        if (hit.image && press_handler(&hit.image->game_object()) == pressed) pressed->release_over();
        else pressed->release();
    }
    canvas_ = nullptr;
    button_ = nullptr;
    slider_ = nullptr;
    scrollbar_ = nullptr;
    scroll_ = nullptr;
    dragging_ = false;
}

}  // namespace engine
