#pragma once
// The deployment's settings file, `settings.json` in the content folder: the addresses of the
// store and privacy pages, which belong to whoever publishes the game, not to the game.
//
//   {"pages": {"store": "https://play.google.com",         the store's address, no path
//              "package_id": "com.example.dragrace",       the game's store package name
//              "developer": "Example Games",               the developer's store name
//              "privacy": "https://www.example.com/privacy"}}
//
// The rate page is <store>/store/apps/details?id=<package_id> and the developer page
// <store>/store/apps/developer?id=<developer>, the ids percent-encoded. The command line's
// --rate-url, --developer-url and --privacy-url replace the composed addresses.

#include "engine/core/value.h"
#include "game/deployment.h"

#include <optional>
#include <string>

namespace app {

inline constexpr const char* settings_file = "settings.json";

// Addresses given on the command line; each one given replaces the settings file's.
struct PageOverrides {
    std::optional<std::string> rate;
    std::optional<std::string> developer;
    std::optional<std::string> privacy;
};

// The deployment from the settings document `doc`, read from `file`. Nullopt, with one line
// naming the file and the field, when a value is missing, unknown or malformed.
std::optional<game::Deployment> read_deployment(const engine::Value& doc, const std::string& file, std::string& error);

// Puts the overrides in; false, with a line naming the option, when one is not a web address.
bool apply_overrides(game::Deployment& deployment, const PageOverrides& overrides, std::string& error);

// `text` with every byte but A-Z a-z 0-9 - . _ ~ written as %XX, for a query value.
std::string percent_encode(std::string_view text);

}  // namespace app
