/*
 * Supplies the fixed strings with which AssetsLoadingScript finds, remembers and reports on the
 * gameplay bundle; only SERVER_URL can change at run time.
 */
#pragma once
// APPCONSTANTS: the bootstrap's server paths, preference keys and messages. SERVER_URL is the
// deployment's asset-server base address (ending in '/'), set once at start-up by the app.

#include <string>
#include <string_view>

namespace game {

struct APPCONSTANTS {
    static inline std::string SERVER_URL;
    // Serves as the manifest entry, the file name on the server and the cache name at once, so all
    // three must change together.
    static constexpr std::string_view AS_BUNDLE_NAME = "gameplay";
    // The manifest bundle's file name, appended directly to SERVER_URL.
    static constexpr std::string_view AS_BUNDLE_STRING = "AssetBundles";
    // Preference key for the hex hash of the last downloaded bundle that was mounted successfully.
    static constexpr std::string_view AS_BUNDLE_HASH = "AssetBundleHash";
    static constexpr std::string_view AS_BUNDLE_MANIFEST_STRING = "AssetBundleManifest";
    static constexpr std::string_view AS_BUNDLE_HASH_DEF_VAL = "";
    static constexpr std::string_view AS_BUNDLE_VERSION_FILE_NAME = "Version.txt";
    static constexpr std::string_view NO_INTERNET_CONNECTION_MSG =
        "UNABLE TO CONNECT TO INTERNET. CHECK YOUR INTERNET FOR DOWNLOADING GAME ASSETS.";
    static constexpr std::string_view DOWNLOADING_GAME_ASSETS_MSG = "DOWNLOADING GAME ASSETS.";
    static constexpr std::string_view NOT_COMPATIBLE_ASSET_BUNDLE_AVAILABLE =
        "YOU HAVE TO UPDATE YOUR APP, PLEASE UPDATE IT TO PLAY THE GAME.";
    static constexpr std::string_view OUTDATED_APP_VERSION_MSG =
        "YOU ARE PLAYING THE OUTDATED APP VERSION, PLEASE GO TO PLAYSTORE TO ENJOY NEW FEATURES.";
    static constexpr std::string_view DOWNLOADING_GAME_ASSETS_MSG_NEW_AS_BUNDLE = "A NEW VERSION IS AVAILABLE, DOWNLOADING.";
    // Switches the loading script's informational bundle lines only; its errors are logged
    // regardless.
    static constexpr bool IS_LOG_ENABLED = true;
};

}  // namespace game
