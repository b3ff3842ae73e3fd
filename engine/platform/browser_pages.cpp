/*
 * Opens web pages through a replaceable opener, by default SDL's, once is_web_address has accepted
 * the address; refusals and failures are only logged.
 */
#include "engine/platform/browser_pages.h"

#include "engine/log/log.h"
#include "engine/platform/web_address.h"

#include <SDL.h>

#include <string>

namespace engine {

BrowserPages::BrowserPages() : BrowserPages([](const char* url) { return SDL_OpenURL(url); }) {}

BrowserPages::BrowserPages(Opener opener) : opener_(std::move(opener)) {}

void BrowserPages::open(std::string_view url) {
    std::string why;
    if (!is_web_address(url, why)) {
        log::error("pages: refused to open {}: {}", quoted_address(url), why);
        return;
    }
    // The opener needs a null-terminated string, which a string_view does not promise.
    const std::string address(url);
    if (opener_(address.c_str()) != 0) {
        log::error("pages: cannot open {}: {}", address, SDL_GetError());
        return;
    }
    log::info("pages: opened {}", address);
}

}  // namespace engine
