#pragma once
// AssetBundles: the platform's asset-bundle service, a world service and system. Scripts use it
// for plain downloads and GETs, cached fetches of verified bundles with progress, the device's
// network reachability, and mounting an accepted bundle in front of the shipped content (so its
// scenes open by name). Its transfers move on once at the start of every frame; no call blocks.
//
//   auto* bundles = world.service<engine::AssetBundles>();
//   auto manifest = bundles->download(base + "AssetBundles", bundle::max_manifest_bundle_bytes);
//   ... each frame: manifest->finished() ...
//   auto read = engine::AssetBundles::read_manifest(manifest->take_result(), base + "AssetBundles");
//   auto fetch = bundles->fetch("gameplay", base + "gameplay", entry.hash, entry.size);
//   ... each frame: fetch->progress(), fetch->finished() ...
//   auto mounted = bundles->mount("gameplay", entry.hash, fetch->take_bytes());
//
// Nothing downloaded is trusted: a fetch is accepted (and cached) only when it is exactly the
// manifest's size and hash and opens as a bundle; every refusal is one error line in the log.

#include "engine/assets/loaded_bundle.h"
#include "engine/bundle/manifest.h"
#include "engine/cache/bundle_cache.h"
#include "engine/cache/cached_fetch.h"
#include "engine/content/content_mounts.h"
#include "engine/core/world.h"
#include "engine/net/download.h"
#include "engine/net/reachability.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AssetBundlesSettings {
    std::filesystem::path cache_folder;  // the versioned bundle cache
    bool offline = false;                // reachability forced off (--offline, tests)
    // How long a frame may wait for network activity while transfers run: 0 in a window (never
    // block); a headless run on a simulated clock waits up to a frame so it does not outrun them.
    std::chrono::milliseconds network_wait{0};
};

// A cached fetch in progress; see engine::cache::CachedFetch.
class BundleFetch {
public:
    bool finished() const { return fetch_.finished(); }
    float progress() const { return fetch_.progress(); }  // 0..1
    bool ok() const { return fetch_.finished() && fetch_.result().ok; }
    bool from_cache() const { return fetch_.result().from_cache; }
    const std::string& error() const { return fetch_.result().error; }
    std::vector<std::uint8_t> take_bytes() { return fetch_.take_result().bytes; }
    void cancel() { fetch_.cancel(); }

private:
    friend class AssetBundles;
    BundleFetch(cache::BundleCache& cache, net::Downloader& downloader, cache::FetchRequest request)
        : fetch_(cache, downloader, std::move(request)) {}
    cache::CachedFetch fetch_;
};

struct [[nodiscard]] MountResult {
    std::shared_ptr<LoadedBundle> bundle;
    std::string error;  // one line; set exactly when `bundle` is null
    explicit operator bool() const { return bundle != nullptr; }
};

class AssetBundles final : public WorldSystem {
public:
    // Joins `world` as its AssetBundles service and a system; leaves it when destroyed.
    AssetBundles(World& world, ContentMounts& mounts, AssetBundlesSettings settings);
    ~AssetBundles() override;
    AssetBundles(const AssetBundles&) = delete;
    AssetBundles& operator=(const AssetBundles&) = delete;

    // A plain (uncached) download into memory of at most `max_bytes`.
    std::shared_ptr<net::Download> download(std::string url, std::size_t max_bytes);
    // A GET whose failure is written to the log; its reply is small text.
    std::shared_ptr<net::Download> get(std::string url);
    void cancel(const std::shared_ptr<net::Download>& download) { downloader_.cancel(download); }

    // The bundle `name` of `hash` and `size`: from the cache when a copy with that hash verifies,
    // otherwise downloaded from `url`, verified, checked to open, and cached (older copies of the
    // name are removed only then).
    std::shared_ptr<BundleFetch> fetch(std::string name, std::string url, const bundle::ContentHash& hash,
                                       std::uint64_t size);
    // The verified cached copy of `name` with `hash`, if there is one (an all-zero hash has none).
    std::optional<std::vector<std::uint8_t>> cached(std::string_view name, const bundle::ContentHash& hash);

    // The manifest inside a downloaded manifest bundle (its asset "AssetBundleManifest"). A failed
    // download, a bundle that does not open, a missing asset or a bad document is one error
    // line naming `url`.
    static bundle::ManifestResult read_manifest(net::DownloadResult download, std::string_view url);

    // Whether the device reports a network; false while forced offline.
    bool reachable() const;
    void force_offline(bool offline) { reachability_.force_offline(offline); }
    // Replaces the operating system's answer (tests on machines without a network interface).
    void set_reachability_probe(std::function<bool()> probe) { probe_ = std::move(probe); }

    // Opens verified bytes as the bundle `name` and mounts it in front of the shipped content.
    MountResult mount(std::string name, const bundle::ContentHash& hash, std::vector<std::uint8_t> bytes);
    // Unmounts a bundle mounted by mount(); its scenes no longer open. Null or unmounted: nothing.
    void unload(const std::shared_ptr<LoadedBundle>& bundle);

    const cache::BundleCache& bundle_cache() const { return cache_; }

    void frame_start(World&) override;

private:
    World& world_;
    ContentMounts& mounts_;
    AssetBundlesSettings settings_;
    net::Downloader downloader_;
    net::Reachability reachability_;
    std::function<bool()> probe_;
    cache::BundleCache cache_;
    std::vector<std::weak_ptr<BundleFetch>> fetches_;
};

// A manifest bundle is tiny (one short document); anything larger is not one.
inline constexpr std::size_t max_manifest_bundle_bytes = 2u << 20;

}  // namespace engine
