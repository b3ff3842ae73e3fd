#pragma once
// One cached fetch of a bundle: given its name, address, expected hash and size, it yields the
// verified bytes, from the cache when a copy with that hash is there and verifies, otherwise by
// downloading, verifying and storing them.
//
// Contract
// - A cached copy that verifies is used with no request at all.
// - A download is accepted only when it is complete, exactly `size` bytes and of `hash`; then it is
//   stored (which removes older copies of the name) and returned. A failed, cut, oversized or
//   wrongly hashed download is refused with one error line in the log and in result().error, and
//   the cache is left as it was, so an older copy stays usable.
// - A verified download that cannot be stored (disk full) is still returned, with the store's
//   error logged: the bundle is good for this run.
// - The owner polls the Downloader once per frame and then calls update(); neither blocks.
// - The cache and the downloader must outlive the fetch (its destructor cancels a running download).

#include "engine/bundle/content_hash.h"
#include "engine/cache/bundle_cache.h"
#include "engine/net/download.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::cache {

struct FetchRequest {
    std::string name;
    std::string url;
    bundle::ContentHash hash;
    std::uint64_t size = 0;
    net::DownloadRequest transfer;  // time-outs and redirects; url and limits are set from above
    // A further check of downloaded bytes that match the hash, before they are stored (can they
    // be opened?): an error line refuses them like a wrong hash; empty accepts them.
    std::function<std::string(const std::vector<std::uint8_t>&)> check;
};

struct FetchResult {
    bool ok = false;
    bool from_cache = false;
    std::vector<std::uint8_t> bytes;
    std::string error;  // one line; empty when ok
};

class CachedFetch {
public:
    CachedFetch(BundleCache& cache, net::Downloader& downloader, FetchRequest request);
    ~CachedFetch();
    CachedFetch(const CachedFetch&) = delete;
    CachedFetch& operator=(const CachedFetch&) = delete;

    void update();  // after Downloader::poll()
    void cancel();
    bool finished() const { return finished_; }
    float progress() const;  // 0..1; 1 once finished with success
    const FetchResult& result() const { return result_; }
    FetchResult take_result() { return std::move(result_); }

private:
    void accept_download(net::DownloadResult download);
    void refuse(std::string why);

    BundleCache& cache_;
    net::Downloader& downloader_;
    FetchRequest request_;
    std::shared_ptr<net::Download> download_;
    FetchResult result_;
    bool finished_ = false;
};

}  // namespace engine::cache
