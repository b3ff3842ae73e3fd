#pragma once
// What the player's hands did this frame. The platform layer (or the automation runner)
// fills it before the frame; the world clears the one-frame parts after it.

#include "engine/math/vec.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Input {
    std::vector<std::string> keys_down;  // keys that went down this frame: "Escape", "Return", "K", ...
    bool pointer_held = false;           // primary pointer (first touch or left mouse button)
    Vec2 pointer_position;               // in screen pixels, origin bottom left
    Vec2 pointer_delta;                  // movement this frame
    float scroll = 0;                    // scroll axis this frame

    bool key_down(std::string_view key) const {
        return std::find(keys_down.begin(), keys_down.end(), key) != keys_down.end();
    }
    void end_frame() {
        keys_down.clear();
        pointer_delta = {};
        scroll = 0;
    }
};

}  // namespace engine
