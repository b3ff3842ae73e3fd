/*
 * Ties the downloader, the bundle cache and the content mounts together behind one world service.
 * Transfers are only started by the calls here; frame_start then moves them on, so a caller keeps
 * the returned handle and checks it frame by frame. A finished fetch yields bytes, which mount
 * opens as an archive and puts in front of the other content until unload. Manifest reading is
 * separate and static, working only on a completed download.
 */
#include "engine/assets/asset_bundles.h"

#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/bundle_limits.h"
#include "engine/log/log.h"

#include <string_view>

namespace engine {

namespace {

std::string bundle_label(std::string_view name) { return "bundle '" + std::string(name) + "'"; }

}  // namespace

// cache_ can read settings_ here because settings_ is declared before it; the `settings` parameter
// is already moved from by then.
AssetBundles::AssetBundles(World& world, ContentMounts& mounts, AssetBundlesSettings settings)
    : world_(world), mounts_(mounts), settings_(std::move(settings)), cache_(settings_.cache_folder) {
    reachability_.force_offline(settings_.offline);
    world_.set_service<AssetBundles>(this);
    world_.add_system(this);
}

AssetBundles::~AssetBundles() {
    world_.remove_system(this);
    world_.set_service<AssetBundles>(nullptr);
}

std::shared_ptr<net::Download> AssetBundles::download(std::string url, std::size_t max_bytes) {
    net::DownloadRequest request;
    request.url = std::move(url);
    request.max_bytes = max_bytes;
    return downloader_.start(std::move(request));
}

std::shared_ptr<net::Download> AssetBundles::get(std::string url) {
    net::DownloadRequest request;
    request.url = std::move(url);
    // 64u << 10 is 65536 bytes, the cap for a small text reply.
    request.max_bytes = 64u << 10;
    request.log_errors = true;
    return downloader_.start(std::move(request));
}

std::shared_ptr<BundleFetch> AssetBundles::fetch(std::string name, std::string url, const bundle::ContentHash& hash,
                                                 std::uint64_t size) {
    cache::FetchRequest request;
    // The label is captured now because `name` is moved into the request below. The check returns
    // the archive's error text, or an empty string when the bytes open.
    request.check = [label = bundle_label(name)](const std::vector<std::uint8_t>& bytes) {
        auto opened = bundle::BundleArchive::open(bytes, label);
        return opened ? std::string() : opened.error;
    };
    request.name = std::move(name);
    request.url = std::move(url);
    request.hash = hash;
    request.size = size;
    // The constructor is private and open only to this class, so std::make_shared could not call
    // it.
    std::shared_ptr<BundleFetch> fetch(new BundleFetch(cache_, downloader_, std::move(request)));
    // A fetch that finished during construction needs no frame updates. The list holds weak
    // pointers, so the caller's handle alone keeps a fetch alive.
    if (!fetch->finished()) fetches_.push_back(fetch);
    return fetch;
}

std::optional<std::vector<std::uint8_t>> AssetBundles::cached(std::string_view name, const bundle::ContentHash& hash) {
    // An all-zero hash or a malformed name is turned away before the cache is asked.
    if (hash.is_zero() || !bundle::is_bundle_name(name)) return std::nullopt;
    return cache_.load(name, hash);
}

bundle::ManifestResult AssetBundles::read_manifest(net::DownloadResult download, std::string_view url) {
    bundle::ManifestResult out;
    // Each failure path returns through this once: it logs the line and moves `out` to the caller,
    // so `out` must not be used afterwards.
    auto fail = [&](const std::string& why) {
        out.error = fmt::format("manifest bundle {} refused: {}", url, why);
        log::error("{}", out.error);
        return std::move(out);
    };
    if (!download.ok) return fail(download.error);
    auto opened = bundle::BundleArchive::open(std::move(download.bytes), bundle_label(bundle::manifest_bundle_name));
    if (!opened) return fail(opened.error);
    // Testing for the asset first gives a missing manifest its own message, apart from a failed
    // read.
    if (!opened.archive->contains(bundle::manifest_asset_name))
        return fail(fmt::format("it holds no asset '{}'", bundle::manifest_asset_name));
    auto asset = opened.archive->read(bundle::manifest_asset_name);
    if (!asset) return fail(asset.error);
    auto manifest = bundle::parse_manifest(std::string_view(reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size()));
    if (!manifest) return fail(manifest.error);
    return manifest;
}

bool AssetBundles::reachable() const {
    // Forced offline outranks the probe, so a probe that answers true cannot bring the network
    // back.
    if (reachability_.forced_offline()) return false;
    return probe_ ? probe_() : reachability_.reachable();
}

MountResult AssetBundles::mount(std::string name, const bundle::ContentHash& hash, std::vector<std::uint8_t> bytes) {
    // Built before `name` is moved into the LoadedBundle below; both the archive errors and the
    // source use it.
    const std::string label = bundle_label(name);
    auto opened = bundle::BundleArchive::open(std::move(bytes), label);
    if (!opened) {
        log::error("{}", opened.error);
        return {nullptr, opened.error};
    }
    auto source = std::make_shared<const BundleSource>(std::move(opened.archive), label);
    mounts_.mount_front(source);
    return {std::make_shared<LoadedBundle>(std::move(name), hash, std::move(source)), {}};
}

void AssetBundles::unload(const std::shared_ptr<LoadedBundle>& bundle) {
    // The source's address identifies the mount, not the bundle's name, so two bundles mounted
    // under one name unload separately.
    if (bundle) (void)mounts_.unmount(bundle->shared_source().get());
}

void AssetBundles::frame_start(World&) {
    // The order matters: wait, then poll the downloads, then update the fetches, so that fetches
    // see this frame's network progress.
    downloader_.wait(settings_.network_wait);
    downloader_.poll();
    // Locking keeps a fetch alive through its update. Abandoned and finished fetches both leave
    // the list here.
    std::erase_if(fetches_, [](const std::weak_ptr<BundleFetch>& weak) {
        auto fetch = weak.lock();
        if (!fetch) return true;
        fetch->fetch_.update();
        return fetch->finished();
    });
}

}  // namespace engine
