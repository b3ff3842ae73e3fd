#pragma once
// What the player's hands did this frame. The platform layer (or the automation runner)
// fills it before the frame; the world clears the one-frame parts after it.

#include "engine/math/vec.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Input {
    // A finger on the screen besides the primary pointer (a thumb holding the accelerator
    // while another taps shift).
    struct Touch {
        std::int64_t id = 0;
        Vec2 position;  // screen pixels, origin bottom left
    };

    std::vector<std::string> keys_down;  // keys that went down this frame: "Escape", "Return", "K", ...
    std::vector<std::string> keys_held;  // keys down now
    bool pointer_held = false;           // primary pointer (first touch or left mouse button)
    Vec2 pointer_position;               // in screen pixels, origin bottom left
    Vec2 pointer_delta;                  // movement this frame
    float scroll = 0;                    // scroll axis this frame
    std::vector<Touch> touches;          // the other fingers down now

    bool key_down(std::string_view key) const { return contains(keys_down, key); }
    // Down now, or tapped within this frame (a script's key, or a press shorter than a frame).
    bool key_held(std::string_view key) const { return contains(keys_held, key) || key_down(key); }
    void end_frame() {
        keys_down.clear();
        pointer_delta = {};
        scroll = 0;
    }

private:
    static bool contains(const std::vector<std::string>& keys, std::string_view key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

}  // namespace engine
