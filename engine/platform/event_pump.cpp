#include "engine/platform/event_pump.h"

#include <algorithm>
#include <utility>

namespace engine {

std::string key_name(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, char('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, char('0' + (key - SDLK_0)));
    // A phone's back button (AC_BACK) is Escape, as the game's back key.
    static constexpr std::pair<SDL_Keycode, const char*> names[] = {
        {SDLK_ESCAPE, "Escape"},       {SDLK_AC_BACK, "Escape"},    {SDLK_RETURN, "Return"},
        {SDLK_KP_ENTER, "Return"},     {SDLK_SPACE, "Space"},       {SDLK_UP, "Up"},
        {SDLK_DOWN, "Down"},           {SDLK_LEFT, "Left"},         {SDLK_RIGHT, "Right"},
        {SDLK_LSHIFT, "LeftShift"},    {SDLK_RSHIFT, "RightShift"}, {SDLK_TAB, "Tab"},
        {SDLK_BACKSPACE, "Backspace"},
    };
    for (const auto& [code, name] : names)
        if (code == key) return name;
    return {};
}

EventPump::Events EventPump::pump(Input& input, int width, int height) {
    Events events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, input, width, height, events);
    return events;
}

void EventPump::handle(const SDL_Event& event, Input& input, int width, int height, Events& events) {
    const auto window_point = [height](float x, float y) { return Vec2{x, float(height) - y}; };
    const auto finger_point = [width, height](float x, float y) {
        return Vec2{x * float(width), (1 - y) * float(height)};
    };
    switch (event.type) {
        case SDL_QUIT:
            events.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                events.resized = std::pair{int(event.window.data1), int(event.window.data2)};
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                events.quit = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const std::string name = key_name(event.key.keysym.sym);
            if (name.empty()) break;
            const bool down = event.type == SDL_KEYDOWN;
            if (down && !event.key.repeat) input.keys_down.push_back(name);
            auto& held = input.keys_held;
            if (down && std::find(held.begin(), held.end(), name) == held.end()) held.push_back(name);
            if (!down) std::erase(held, name);
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || primary_finger_) break;
            input.pointer_position = window_point(float(event.motion.x), float(event.motion.y));
            input.pointer_delta += Vec2{float(event.motion.xrel), -float(event.motion.yrel)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || primary_finger_ || event.button.button != SDL_BUTTON_LEFT)
                break;
            input.pointer_position = window_point(float(event.button.x), float(event.button.y));
            input.pointer_held = event.type == SDL_MOUSEBUTTONDOWN;
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            input.scroll += event.wheel.preciseY;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const std::int64_t finger = event.tfinger.fingerId;
            const Vec2 point = finger_point(event.tfinger.x, event.tfinger.y);
            if (event.type == SDL_FINGERDOWN && !primary_finger_) {
                primary_finger_ = finger;
                input.pointer_held = true;
                input.pointer_position = point;
            } else if (primary_finger_ == finger) {
                input.pointer_delta += Vec2{event.tfinger.dx * float(width), -event.tfinger.dy * float(height)};
                input.pointer_position = point;
                if (event.type == SDL_FINGERUP) {
                    input.pointer_held = false;
                    primary_finger_.reset();
                }
            } else {
                auto& touches = input.touches;
                auto it = std::find_if(touches.begin(), touches.end(), [&](const Input::Touch& t) { return t.id == finger; });
                if (event.type == SDL_FINGERUP) {
                    if (it != touches.end()) touches.erase(it);
                } else if (it == touches.end()) {
                    touches.push_back({finger, point});
                } else {
                    it->position = point;
                }
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
