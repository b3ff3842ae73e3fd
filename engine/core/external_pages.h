#pragma once
// Pages opened outside the game (a store page, a privacy policy): a world service. In a window the
// address goes to the system browser; a headless run records the request instead.

#include <string_view>

namespace engine {

class ExternalPages {
public:
    virtual ~ExternalPages() = default;
    // Opens `url` when it is an http: or https: address; anything else is refused with a log line.
    virtual void open(std::string_view url) = 0;
};

}  // namespace engine
