/*
 * Drains SDL's event queue and folds the events into the caller's Input, while quit and resize go
 * back separately in Events. Keys, controller buttons and triggers are first turned into names and
 * then share set_key, so one list of held names covers all three. What is held lives in the Input,
 * so successive calls need the same one. keys_down, pointer_delta and scroll are only added to
 * here; nothing in this code clears them between frames. The pump itself remembers just the
 * primary finger and the controllers it has opened.
 */
#include "engine/platform/event_pump.h"

#include <algorithm>
#include <utility>

namespace engine {

// SDL's codes for letters and digits are their ASCII values and so run without gaps, which lets an
// offset give the name: SDLK_k is 10 past SDLK_a, and 'A' + 10 is "K". Other keys are looked up in
// the table, where two codes may share one name.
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

// The "Pad" prefix keeps these names apart from the keyboard's in the lists they share: the
// D-pad's "PadUp" is not the arrow key's "Up".
std::string pad_button_name(Uint8 button) {
    static constexpr std::pair<Uint8, const char*> names[] = {
        {SDL_CONTROLLER_BUTTON_A, "PadA"},
        {SDL_CONTROLLER_BUTTON_B, "PadB"},
        {SDL_CONTROLLER_BUTTON_X, "PadX"},
        {SDL_CONTROLLER_BUTTON_Y, "PadY"},
        {SDL_CONTROLLER_BUTTON_BACK, "PadBack"},
        {SDL_CONTROLLER_BUTTON_START, "PadStart"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "PadLeftShoulder"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "PadRightShoulder"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "PadUp"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "PadDown"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "PadLeft"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "PadRight"},
    };
    for (const auto& [code, name] : names)
        if (code == button) return name;
    return {};
}

namespace {

// An auto-repeat adds nothing to keys_down but still makes sure the name is in keys_held, where it
// stands at most once. A release touches keys_held alone, so a key pressed and let go within one
// pump still shows in keys_down. An empty name, from a key or button without one, changes nothing.
void set_key(Input& input, const std::string& name, bool down, bool repeat = false) {
    if (name.empty()) return;
    if (down && !repeat) input.keys_down.push_back(name);
    auto& held = input.keys_held;
    const bool was_held = std::find(held.begin(), held.end(), name) != held.end();
    if (down && !was_held) held.push_back(name);
    if (!down) std::erase(held, name);
}

}  // namespace

EventPump::~EventPump() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

// Every event of the batch is converted with the same width and height. If several size changes
// are waiting, the last one is what Events reports.
EventPump::Events EventPump::pump(Input& input, int width, int height) {
    Events events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, input, width, height, events);
    return events;
}

void EventPump::handle(const SDL_Event& event, Input& input, int width, int height, Events& events) {
    // SDL measures y down from the top, so it is flipped here: in a window 720 high, a mouse y of
    // 20 becomes 700.
    const auto window_point = [height](float x, float y) { return Vec2{x, float(height) - y}; };
    // Touch coordinates arrive as fractions of the window, so they are scaled as well as flipped:
    // (0.25, 0.1) in a 1280 x 720 window becomes (320, 648).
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
        case SDL_KEYUP:
            set_key(input, key_name(event.key.keysym.sym), event.type == SDL_KEYDOWN, event.key.repeat != 0);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, as SDL_GameControllerOpen expects. A
            // controller that fails to open is not stored, so pads_ holds no null.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) pads_.push_back(pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here `which` is an instance id, not the index of the added event, so it is compared
            // with the id of each open controller's joystick. The match is closed inside the
            // predicate, which runs once for each element, just before its pointer is dropped from
            // pads_.
            std::erase_if(pads_, [&](SDL_GameController* pad) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != event.cdevice.which) return false;
                SDL_GameControllerClose(pad);
                return true;
            });
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            set_key(input, pad_button_name(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const char* trigger = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT    ? "PadLeftTrigger"
                                  : event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? "PadRightTrigger"
                                                                                         : nullptr;
            if (!trigger) break;
            // The axis maximum is 32767, so the trigger counts as pulled from 16384 up.
            const bool pulled = event.caxis.value > SDL_JOYSTICK_AXIS_MAX / 2;
            const bool held = std::find(input.keys_held.begin(), input.keys_held.end(), trigger) != input.keys_held.end();
            // An axis sends many events during one pull. Acting only when the state changes gives
            // one keys_down entry for each pull: values 9000, 20000, 30000 press the key once, at
            // 20000.
            if (pulled != held) set_key(input, trigger, pulled);
            break;
        }
        case SDL_MOUSEMOTION:
            // A real mouse is ignored too while a finger is the primary pointer, so the two cannot
            // pull the position back and forth.
            if (event.motion.which == SDL_TOUCH_MOUSEID || primary_finger_) break;
            input.pointer_position = window_point(float(event.motion.x), float(event.motion.y));
            // Motion is summed, since one pump may handle several moves, and y is negated to match
            // the upward axis of the positions.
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
            // Only a finger going down can become primary. When the primary finger lifts, the
            // others stay in touches, and the next new finger takes the role.
            if (event.type == SDL_FINGERDOWN && !primary_finger_) {
                primary_finger_ = finger;
                input.pointer_held = true;
                input.pointer_position = point;
            } else if (primary_finger_ == finger) {
                // The deltas are fractions of the window like the positions, so they are scaled
                // the same way. The lift's own movement is counted before the pointer is let go.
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
                    // Reached by a second finger going down, and also by a motion from a finger
                    // not listed yet, which is then added at its current position.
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
