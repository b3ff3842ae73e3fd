/*
 * Obtains the gameplay asset bundle, mounts it and moves on to scene 1. LoadDLCFromCache is one
 * whole attempt: manifest, hash comparison, bundle bytes, then accept, which mounts them and
 * starts the chain Start_Disclaimer, StartLoading, waitforchange. A failed manifest or a refused
 * fetch goes to offline_path, which tries cached copies. When nothing can be mounted, or the
 * network drops during the fetch, no_connection tells the player and schedules another attempt.
 * The attempting_ flag keeps the button from starting a second attempt beside a running one.
 */
#include "game/services/assets_loading_script.h"

#include "engine/assets/asset_bundles.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/number_format.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_manager.h"
#include "game/fx/null_safe.h"
#include "game/progress/pref_keys.h"
#include "game/services/app_constants.h"

namespace game {

namespace {

using engine::bundle::ContentHash;
using C = APPCONSTANTS;

// Rounds halves to the even neighbour: 0.125 is 12.5 and shows as 12%, while 0.375 is 37.5 and
// shows as 38%.
std::string percent_text(float fraction) { return std::to_string(engine::round_half_even(fraction * 100)) + "%"; }

// Adds no separator, so SERVER_URL has to end in a slash.
std::string server_path(std::string_view file) { return C::SERVER_URL + std::string(file); }

}  // namespace

// Routines and timed calls are started by name throughout this file, so the registered strings
// must match those uses exactly.
void AssetsLoadingScript::describe(engine::ClassBuilder<AssetsLoadingScript>& c) {
    c.field("Instructions", &AssetsLoadingScript::Instructions)
        .field("ShowText", &AssetsLoadingScript::ShowText).required()
        .field("FillBar", &AssetsLoadingScript::FillBar).required()
        .field("incrementvalue", &AssetsLoadingScript::incrementvalue)
        .field("percentage", &AssetsLoadingScript::percentage).required()
        .field("sceneNames", &AssetsLoadingScript::sceneNames)
        .method("LoadDLCButton", &AssetsLoadingScript::LoadDLCButton)
        .method("DisableInternetPanel", &AssetsLoadingScript::DisableInternetPanel)
        .method("StartDisclaimer", &AssetsLoadingScript::StartDisclaimer)
        .method("StartLoading", &AssetsLoadingScript::StartLoading)
        .method("barset", &AssetsLoadingScript::barset)
        .routine("LoadDLCFromCache", &AssetsLoadingScript::LoadDLCFromCache)
        .routine("Start_Disclaimer", &AssetsLoadingScript::Start_Disclaimer)
        .routine("waitforchange", &AssetsLoadingScript::waitforchange);
}

// Loading begins by itself only when the stored flag is 1. With no preference store, or no stored
// value, nothing happens until LoadDLCButton is called.
void AssetsLoadingScript::on_start() {
    if (world().prefs() && world().prefs()->get_int(keys::IsFirsttime, 0) == 1) start_routine("LoadDLCFromCache");
}

void AssetsLoadingScript::LoadDLCButton() {
    // Stays true after a successful attempt as well, so the button does nothing once a bundle has
    // been accepted.
    if (attempting_) return;
    // Drops the retry that no_connection may have scheduled; without this it would start a second
    // attempt alongside this one.
    cancel_invoke("DisableInternetPanel");
    start_routine("LoadDLCFromCache");
}
// The target of the delayed retry in no_connection: it starts the next attempt.
void AssetsLoadingScript::DisableInternetPanel() { start_routine("LoadDLCFromCache"); }
void AssetsLoadingScript::StartDisclaimer() { start_routine("Start_Disclaimer"); }

// Runs one attempt across many frames. Every exit after attempting_ is set must pass through
// accept or no_connection, because only no_connection clears the flag and lets the button work
// again.
engine::Routine AssetsLoadingScript::LoadDLCFromCache() {
    engine::AssetBundles* service = bundles();
    if (!service) co_return;
    attempting_ = true;
    // 1. A retry starts from nothing.
    sceneNames.clear();
    // Unmounted before anything else, so that accept does not mount the bundle while an earlier
    // mount of it is still held.
    if (assetBundle) {
        service->unload(assetBundle);
        assetBundle.reset();
    }
    // 2-3. The manifest, while the device has a network.
    const std::string manifest_url = server_path(C::AS_BUNDLE_STRING);
    auto manifest_download = service->download(manifest_url, engine::max_manifest_bundle_bytes);
    while (!manifest_download->finished()) {
        // Checked only while the download is unfinished, so a manifest that has already arrived is
        // still used if the network drops afterwards.
        if (!service->reachable()) {
            service->cancel(manifest_download);
            offline_path(*service);
            co_return;
        }
        co_await engine::next_frame();
    }
    // 4. The gameplay bundle's hash; a server error or a bad manifest is as good as no network.
    auto manifest = engine::AssetBundles::read_manifest(manifest_download->take_result(), manifest_url);
    manifest_download.reset();
    // Null for two reasons, an unreadable manifest or one without this bundle. Only the second is
    // logged here, and both continue offline.
    const engine::bundle::ManifestEntry* entry = manifest ? manifest.manifest->find(C::AS_BUNDLE_NAME) : nullptr;
    if (manifest && !entry)
        engine::log::error("manifest bundle {} refused: it lists no bundle '{}'", manifest_url, C::AS_BUNDLE_NAME);
    if (!entry) {
        offline_path(*service);
        co_return;
    }
    const ContentHash wanted = entry->hash;
    const std::uint64_t size = entry->size;
    // 5. A new bundle is announced, and the version file asked for.
    if (!engine::bundle::same_hash(wanted, remembered_hash())) {
        // Differing hashes change only what is announced and requested; the fetch below runs
        // either way, with the manifest's hash and size. The content of the version answer is not
        // read, so it does not affect which bundle is taken.
        say(C::DOWNLOADING_GAME_ASSETS_MSG_NEW_AS_BUNDLE);
        auto version = service->get(server_path(C::AS_BUNDLE_VERSION_FILE_NAME));
        while (!version->finished()) co_await engine::next_frame();
    }
    // 6-7. The bundle from the cache or the server, with progress. Its hash is remembered only
    // once it is verified and mounted (accept), never before.
    auto fetch = service->fetch(std::string(C::AS_BUNDLE_NAME), server_path(C::AS_BUNDLE_NAME), wanted, size);
    while (!fetch->finished()) {
        show_progress(fetch->progress());
        if (!service->reachable()) {
            // Losing the network here leads straight to the message and the timed retry, without
            // trying the cached copies.
            fetch->cancel();
            no_connection();
            co_return;
        }
        co_await engine::next_frame();
    }
    // 8. A refused fetch (its line is in the log) leaves the older cached copy to fall back on.
    if (!fetch->ok()) {
        offline_path(*service);
        co_return;
    }
    // The one call that passes true for remember, since these bytes match the manifest's current
    // hash. If the mount is refused the attempt ends as a lost connection does, with a retry.
    if (!accept(*service, wanted, fetch->take_bytes(), true)) no_connection();
}

engine::Routine AssetsLoadingScript::Start_Disclaimer() {
    co_await engine::wait_seconds(1);
    StartLoading();
}

void AssetsLoadingScript::StartLoading() {
    FillBar->set_value(0);
    percentage->text = engine::format_0(FillBar->value()) + "%";
    // Sized so that each instruction gets 20 steps, or 2 seconds at the rate below. With 5
    // instructions the step is 1 / 100 = 0.01, and a full bar takes 100 steps, about 10 seconds.
    incrementvalue = 1.0f / (20.0f * float(Instructions.size()));
    start_routine("waitforchange");
    invoke_repeating("barset", 0.1f, 0.1f);
}

// Called every 0.1 seconds. The text is computed from the bar's own value after the step, so the
// two agree.
void AssetsLoadingScript::barset() {
    FillBar->set_value(FillBar->value() + incrementvalue);
    percentage->text = percent_text(FillBar->value());
}

// Does not wait for the bar: the change of scene is independent of how far barset has come.
engine::Routine AssetsLoadingScript::waitforchange() {
    co_await engine::wait_seconds(0);
    engine::scenes(world()).load(1);
}

engine::AssetBundles* AssetsLoadingScript::bundles() const {
    auto* service = world().service<engine::AssetBundles>();
    if (!service) engine::log::error("AssetsLoadingScript on '{}': no asset bundle service", engine::path_of(game_object()));
    return service;
}

ContentHash AssetsLoadingScript::remembered_hash() const {
    if (!world().prefs()) return {};
    // Text that is no valid hash becomes the zero hash, so a damaged preference is treated like a
    // missing one and not as an error.
    return engine::bundle::parse_hash_or_zero(world().prefs()->get_string(C::AS_BUNDLE_HASH, C::AS_BUNDLE_HASH_DEF_VAL));
}

// Mounts the first cached copy that works and ends in no_connection if none does. It can therefore
// be called wherever the server route fails, and the caller only has to return afterwards.
void AssetsLoadingScript::offline_path(engine::AssetBundles& service) {
    // The copy under the remembered hash; failing that, any other verified copy (a hash
    // remembered before its download completed, by an older build, points at none).
    std::vector<ContentHash> candidates{remembered_hash()};
    // The remembered hash is already first in the list, so it is skipped here and no copy is tried
    // twice.
    for (const ContentHash& other : service.bundle_cache().cached(C::AS_BUNDLE_NAME))
        if (!engine::bundle::same_hash(other, candidates.front())) candidates.push_back(other);
    for (const ContentHash& hash : candidates) {
        auto bytes = service.cached(C::AS_BUNDLE_NAME, hash);
        if (!bytes) continue;
        if (C::IS_LOG_ENABLED) engine::log::info("bundle '{}': using the cached copy {}", C::AS_BUNDLE_NAME, hash.to_hex());
        // Passes false so that the stored hash is left alone. If an older copy had to be used, the
        // next online attempt still compares the manifest with what was last downloaded.
        if (accept(service, hash, std::move(*bytes), false)) return;
    }
    no_connection();
}

void AssetsLoadingScript::no_connection() {
    say(C::NO_INTERNET_CONNECTION_MSG);
    // Cleared before the retry is due, so the player can press the button during the two seconds
    // instead of waiting.
    attempting_ = false;
    invoke("DisableInternetPanel", 2);
}

// The common end of the download and cache routes. It takes ownership of the bytes and returns
// false, with no state changed, when the mount fails, which leaves the caller free to try another
// copy.
bool AssetsLoadingScript::accept(engine::AssetBundles& service, const ContentHash& hash, std::vector<std::uint8_t> bytes,
                                 bool remember) {
    auto mounted = service.mount(std::string(C::AS_BUNDLE_NAME), hash, std::move(bytes));
    if (!mounted) return false;
    assetBundle = std::move(mounted.bundle);
    for (std::string& path : assetBundle->scene_paths()) sceneNames.push_back(std::move(path));
    // Written after the mount has succeeded, so the preference never names a downloaded bundle
    // that could not be opened.
    if (remember && world().prefs()) world().prefs()->set_string(C::AS_BUNDLE_HASH, hash.to_hex());
    if (C::IS_LOG_ENABLED)
        engine::log::info("bundle '{}' {} accepted: {} scenes", C::AS_BUNDLE_NAME, hash.to_hex(), sceneNames.size());
    // Starts the way out of this scene: one second later StartLoading resets the bar, which until
    // now showed the download, and begins the change to scene 1.
    start_routine("Start_Disclaimer");
    return true;
}

// Expects a fraction from 0 to 1; 0.5 gives a half-filled bar and 50%.
void AssetsLoadingScript::show_progress(float progress) {
    FillBar->set_value(progress);
    percentage->text = percent_text(progress);
}

void AssetsLoadingScript::say(std::string_view text) { set_text(ShowText, std::string(text)); }

}  // namespace game
