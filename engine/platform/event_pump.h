#pragma once
// EventPump: turns SDL's events into engine::Input, the same for a desktop and a phone.
//
//   mouse: the left button is the primary pointer; movement and the wheel always count.
//   touch: the first finger down is the primary pointer until it lifts; the other fingers
//     are Input::touches (a finger holding the accelerator while another taps shift).
//     SDL's mouse events made up from touches, and touches made up from the mouse, are ignored.
//   keys: each key that went down (not auto-repeat) joins keys_down by its name (key_name),
//     and keys_held until it comes up.
//   game controllers: opened as they are plugged in; their buttons are keys named by
//     pad_button_name ("PadA", "PadRightShoulder", ...), and a trigger pulled past half way
//     is the key "PadLeftTrigger" or "PadRightTrigger".
// Positions are in screen pixels with the origin at the bottom left.

#include "engine/core/input.h"
#include "engine/math/vec.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The engine's name of a key ("Escape", "Return", "K", "Up", "Space", "LeftShift"...), or
// empty for a key the game has no name for.
std::string key_name(SDL_Keycode key);
// The engine's name of a game controller button, or empty for one the game has no name for.
std::string pad_button_name(Uint8 button);

class EventPump {
public:
    struct Events {
        bool quit = false;                           // the window was closed
        std::optional<std::pair<int, int>> resized;  // new window size in pixels
    };

    // Handles every waiting event; `width` and `height` are the window's size in pixels.
    Events pump(Input& input, int width, int height);
    // One event (tests feed synthetic ones).
    void handle(const SDL_Event& event, Input& input, int width, int height, Events& events);

    EventPump() = default;
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

private:
    std::optional<std::int64_t> primary_finger_;
    std::vector<SDL_GameController*> pads_;
};

}  // namespace engine
