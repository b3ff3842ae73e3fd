#pragma once
// The deployment's settings file, `settings.json` in the content folder: the addresses of the
// store and privacy pages, which belong to whoever publishes the game, not to the game.
//
//   {"pages": {"store": "https://play.google.com",         the store's address, no path
//              "package_id": "com.example.dragrace",       the game's store package name
//              "developer": "Example Games",               the developer's store name
//              "privacy": "https://www.example.com/privacy"},
//    "server_url": "../server/"}                           the asset server's base address
//
// The rate page is <store>/store/apps/details?id=<package_id> and the developer page
// <store>/store/apps/developer?id=<developer>, the ids percent-encoded. The command line's
// --rate-url, --developer-url and --privacy-url replace the composed addresses.
//
// server_url is an http:, https: or file: address, or a folder path relative to the content
// folder (the default, "../server/", is the tree the build writes beside it), which becomes a
// file: address; either way it ends in '/'. --server-url replaces it.

#include "engine/core/value.h"
#include "game/deployment.h"

#include <filesystem>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* settings_file = "settings.json";

// Addresses given on the command line; each one given replaces the settings file's.
struct PageOverrides {
    std::optional<std::string> rate;
    std::optional<std::string> developer;
    std::optional<std::string> privacy;
    std::optional<std::string> server_url;
};

// The deployment from the settings document `doc`, read from `file`. Nullopt, with one line
// naming the file and the field, when a value is missing, unknown or malformed.
// A relative server_url is resolved against `content_dir` (the folder the file is in).
std::optional<game::Deployment> read_deployment(const engine::Value& doc, const std::string& file, std::string& error,
                                                const std::filesystem::path& content_dir = {});

// The asset server's base address from a setting or --server-url: an http(s) or file address
// as it is, or (when `content_dir` is given) a relative folder path resolved against it into a
// file: address; a missing final '/' is added. Nullopt, with the reason, for anything else.
std::optional<std::string> asset_server_address(std::string_view value, const std::filesystem::path& content_dir,
                                                std::string& why);

// The file: address of a folder ("file:///srv/dragrace/"), its bytes percent-encoded as needed.
std::string folder_address(const std::filesystem::path& folder);

// Puts the overrides in; false, with a line naming the option, when one is not a web address.
bool apply_overrides(game::Deployment& deployment, const PageOverrides& overrides, std::string& error);

// `text` with every byte but A-Z a-z 0-9 - . _ ~ written as %XX, for a query value.
std::string percent_encode(std::string_view text);

}  // namespace app
