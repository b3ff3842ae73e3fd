#pragma once
// BrowserPages: the pages of a window run, handed to the system's browser through SDL
// (SDL_OpenURL: a program started directly, never a shell). Only web addresses pass
// (engine/platform/web_address.h); a refused or failed address is one log line.

#include "engine/core/external_pages.h"

#include <functional>

namespace engine {

class BrowserPages final : public ExternalPages {
public:
    // Hands an address to the system; 0 on success, as SDL_OpenURL answers.
    using Opener = std::function<int(const char* url)>;

    BrowserPages();  // through SDL_OpenURL
    explicit BrowserPages(Opener opener);

    void open(std::string_view url) override;

private:
    Opener opener_;
};

}  // namespace engine
