/*
 * Shared base for the cache tests. A test publishes a bundle on the server or seeds it straight
 * into the cache, builds a request for it, and lets run() drive the fetch to its end. It then
 * inspects the result, the cached hashes or the files on disk.
 */
#pragma once
// A cache in a fresh folder, a loopback server, a downloader and two versions of a small bundle.

#include "engine/bundle/content_hash.h"
#include "engine/cache/bundle_cache.h"
#include "engine/cache/cached_fetch.h"
#include "tests/engine/net/poll_until.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/support/loopback_server.h"
#include "tools/bundle_builder/bundle_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

inline std::vector<std::uint8_t> small_bundle(const std::string& level_text) {
    // The level text is the only part that differs between bundles; the second scene is 1500 equal
    // bytes in each of them.
    auto written = tools::write_bundle({{"scenes/1.json", {level_text.begin(), level_text.end()}},
                                        {"scenes/2.json", std::vector<std::uint8_t>(1500, 'z')}});
    // EXPECT rather than ASSERT, because a fatal assertion can be used only in functions that
    // return void.
    EXPECT_TRUE(written.ok) << written.error;
    return written.bytes;
}

class CacheFixture : public ::testing::Test {
protected:
    using Hash = engine::bundle::ContentHash;

    // Uses dir, which works because dir is declared before cache and so is constructed first. Keep
    // that order; it also means the cache is destroyed before its folder.
    CacheFixture() : cache(dir / "bundles") {}

    static std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }
    void publish(const std::vector<std::uint8_t>& bundle) { server.put("gameplay", text(bundle)); }

    // Hash and size always come from the given bundle, whatever the path serves. A test can thus
    // expect one thing and let the server send another.
    engine::cache::FetchRequest request(const std::vector<std::uint8_t>& bundle, const std::string& path = "gameplay") {
        return {"gameplay", server.url(path), engine::bundle::hash_bytes(bundle), bundle.size(), {}, {}};
    }
    engine::cache::FetchResult run(engine::cache::FetchRequest r) {
        engine::cache::CachedFetch fetch(cache, downloader, std::move(r));
        // The downloader is polled and the fetch updated in turn until it finishes. take_result
        // comes last, after the checks that still read the result in place.
        EXPECT_TRUE(poll_until(downloader, [&] {
            fetch.update();
            return fetch.finished();
        })) << "fetch never finished";
        if (fetch.result().ok) {
            EXPECT_EQ(fetch.progress(), 1.0f);
        }
        return fetch.take_result();
    }
    void seed(const std::vector<std::uint8_t>& bundle) {
        // A failure here leaves only seed(), not the test that called it; the test is still marked
        // as failed.
        ASSERT_TRUE(cache.store("gameplay", engine::bundle::hash_bytes(bundle), bundle));
    }
    std::vector<Hash> cached() { return cache.cached("gameplay"); }
    static Hash hash(const std::vector<std::uint8_t>& b) { return engine::bundle::hash_bytes(b); }
    // Every file of the cache folder, relative to it.
    std::vector<std::string> files() {
        std::vector<std::string> out;
        // With an error code, a cache folder that does not exist yet gives an empty list instead
        // of an exception.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir / "bundles", ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_directory()) out.push_back(std::filesystem::relative(it->path(), dir / "bundles").string());
        return out;
    }

    const std::vector<std::uint8_t> v1 = small_bundle("{\"level\": 1}");
    const std::vector<std::uint8_t> v2 = small_bundle("{\"level\": 1, \"rival\": 2}");
    engine::platform_test::TempDir dir;
    LoopbackServer server;
    engine::net::Downloader downloader;
    engine::cache::BundleCache cache;
};

}  // namespace test
