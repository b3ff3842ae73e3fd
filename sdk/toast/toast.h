#pragma once
// Toast: the host system's short notice, a line of text that shows for a few seconds and goes
// by itself. A world service: world.service<sdk::Toast>().

#include <string_view>

namespace sdk {

class Toast {
public:
    virtual ~Toast() = default;
    virtual void show(std::string_view text) = 0;
};

}  // namespace sdk
