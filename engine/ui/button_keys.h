#pragma once
// ButtonKeys: keyboard keys that work a button as a finger would. A key going down presses
// the button; when none of the keys is held any more it is released over the button, so it
// clicks. Desktop players race with the keys while the on-screen buttons stay the phone's. A
// button a higher canvas covers (a prompt over the race) takes no key, as it takes no finger.

#include "engine/core/component.h"

#include <string>
#include <vector>

namespace engine {

class ButtonKeys : public Component {
public:
    static constexpr std::string_view class_name = "ButtonKeys";
    static void describe(ClassBuilder<ButtonKeys>& c) { c.field("keys", &ButtonKeys::keys); }

    std::vector<std::string> keys;  // engine key names: "Up", "W", "Space", "Right", "LeftShift"...

    // Whether the keys hold the button down now (UiInput keeps this).
    bool holding() const { return holding_; }
    void set_holding(bool holding) { holding_ = holding; }

protected:
    void on_deactivate() override { holding_ = false; }

private:
    bool holding_ = false;
};

}  // namespace engine
