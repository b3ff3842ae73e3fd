/*
 * Fetches one bundle, from the cache if a good copy is there and otherwise by download. The
 * constructor either finishes at once or starts a transfer, and update must then be called until
 * that transfer ends and accept_download has judged the bytes. Each way out sets result_ and
 * finished_ together, and a finished fetch keeps its result.
 */
#include "engine/cache/cached_fetch.h"

#include "engine/bundle/bundle_limits.h"
#include "engine/log/log.h"

#include <fmt/format.h>

namespace engine::cache {

CachedFetch::CachedFetch(BundleCache& cache, net::Downloader& downloader, FetchRequest request)
    : cache_(cache), downloader_(downloader), request_(std::move(request)) {
    if (request_.hash.is_zero() || request_.size == 0 || request_.size > bundle::max_bundle_bytes) {
        refuse("no valid hash and size to fetch for");
        return;
    }
    if (auto cached = cache_.load(request_.name, request_.hash, request_.size)) {
        // The second true marks bytes that came from the cache; accept_download puts false there.
        result_ = FetchResult{true, true, std::move(*cached), {}};
        finished_ = true;
        return;
    }
    net::DownloadRequest transfer = request_.transfer;
    transfer.url = request_.url;
    transfer.max_bytes = static_cast<std::size_t>(request_.size);  // one byte more is already wrong
    transfer.expected_bytes = static_cast<std::size_t>(request_.size);
    transfer.log_errors = false;  // the refusal below is the one line
    download_ = downloader_.start(std::move(transfer));
    // A transfer that is already finished when start returns is taken in here, without waiting for
    // the caller's first update.
    update();
}

CachedFetch::~CachedFetch() { cancel(); }

void CachedFetch::update() {
    if (finished_ || !download_ || !download_->finished()) return;
    accept_download(download_->take_result());
    download_.reset();
}

void CachedFetch::cancel() {
    if (!download_) return;
    downloader_.cancel(download_);
    download_.reset();
    if (!finished_) {
        result_ = FetchResult{false, false, {}, fmt::format("bundle '{}' fetch cancelled", request_.name)};
        finished_ = true;
    }
}

float CachedFetch::progress() const {
    // A refused or cancelled fetch goes back to 0, so progress alone does not show that it has
    // ended.
    if (finished_) return result_.ok ? 1.0f : 0.0f;
    return download_ ? download_->progress() : 0.0f;
}

void CachedFetch::accept_download(net::DownloadResult download) {
    if (!download.ok) return refuse(download.error);
    if (download.bytes.size() != request_.size)
        return refuse(fmt::format("got {} bytes, expected {}", download.bytes.size(), request_.size));
    if (!bundle::same_hash(bundle::hash_bytes(download.bytes), request_.hash))
        return refuse("the bytes do not match the expected hash " + request_.hash.to_hex());
    if (request_.check)
        if (std::string why = request_.check(download.bytes); !why.empty()) return refuse(why);
    // The store comes last, so bytes refused above never reach the cache. If it fails, the fetch
    // still succeeds, because the bytes in memory have passed the checks; the failure is just
    // logged.
    if (CacheResult stored = cache_.store(request_.name, request_.hash, download.bytes); !stored)
        log::error("{}", stored.error);
    result_ = FetchResult{true, false, std::move(download.bytes), {}};
    finished_ = true;
}

void CachedFetch::refuse(std::string why) {
    result_ = FetchResult{false, false, {},
                          fmt::format("bundle '{}' from {} refused: {}", request_.name, request_.url, why)};
    finished_ = true;
    log::error("{}", result_.error);
}

}  // namespace engine::cache
