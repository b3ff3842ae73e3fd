/*
 * Tests a fetch from request to result: a good cached copy answers without the network, otherwise
 * the bundle is downloaded, verified and stored. The server's request count shows which way was
 * taken. Failing downloads come from a table of server behaviours and wrong expectations, and each
 * must leave the old copy usable. The last test steps a fetch by hand to see its progress halfway.
 */
#include "engine/cache/cached_fetch.h"

#include "tests/engine/cache/cache_fixture.h"
#include "tests/support/error_log.h"

#include <fstream>

namespace {

using Fetch = test::CacheFixture;

TEST_F(Fetch, FirstFetchDownloadsVerifiesAndStores) {
    publish(v1);
    auto result = run(request(v1));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.from_cache);
    EXPECT_EQ(result.bytes, v1);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(cached(), std::vector<Hash>{hash(v1)});
}

TEST_F(Fetch, ACachedCopyIsUsedWithoutARequest) {
    seed(v1);
    auto result = run(request(v1));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.from_cache);
    EXPECT_EQ(result.bytes, v1);
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(Fetch, ANewlyPublishedHashIsDownloadedAndReplacesTheOldCopy) {
    seed(v1);
    publish(v2);
    auto result = run(request(v2));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.from_cache);
    EXPECT_EQ(result.bytes, v2);
    EXPECT_EQ(cached(), std::vector<Hash>{hash(v2)});
}

TEST_F(Fetch, ATamperedCachedCopyIsDetectedAndFetchedAgain) {
    seed(v1);
    {
        // The inner block closes the stream, so the changed byte is in the file before the fetch
        // reads it.
        std::fstream s(dir / "bundles" / "gameplay" / hash(v1).to_hex(), std::ios::in | std::ios::out | std::ios::binary);
        s.seekp(30);
        s.put('!');
    }
    publish(v1);
    test::ErrorLog log;
    auto result = run(request(v1));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.from_cache);
    EXPECT_EQ(result.bytes, v1);
    EXPECT_EQ(server.requests(), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("does not match its hash"), std::string::npos) << log.lines[0];
    EXPECT_EQ(cache.load("gameplay", hash(v1)), v1);
}

TEST_F(Fetch, OfflineTheCachedCopyServesAndWithoutOneItFails) {
    seed(v1);
    // Both requests are built while the server is up, so their addresses are real ones that stop
    // answering once it stops.
    const auto with_copy = request(v1);
    const auto without = request(v2);
    server.stop();
    auto cached_result = run(with_copy);
    EXPECT_TRUE(cached_result.ok) << cached_result.error;
    EXPECT_TRUE(cached_result.from_cache);
    // Created after the successful fetch, so the one expected line comes from the fetch that
    // fails.
    test::ErrorLog log;
    auto missing = run(without);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(cached(), std::vector<Hash>{hash(v1)});
}

struct Refusal {
    std::string name;
    std::string path;       // where the new bundle is fetched from
    // Signed, so that a request can expect less than is served: -1 makes the download too large by
    // one byte, +1 makes it one byte short.
    std::ptrdiff_t size_change;  // to the size the request expects
    bool wrong_hash;
    std::string error_part;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from CacheFixture.
class FetchRefusal : public test::CacheFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FetchRefusal, IsOneLineAndLeavesTheOldCopyUsable) {
    const Refusal& c = GetParam();
    seed(v1);
    publish(v2);
    auto r = request(v2, c.path);
    // Added as signed numbers, so that -1 takes one off the size, then turned back into the
    // unsigned field type.
    r.size = static_cast<std::uint64_t>(static_cast<std::ptrdiff_t>(r.size) + c.size_change);
    // The hash of a third bundle that is neither cached nor served, so no copy can satisfy the
    // request.
    if (c.wrong_hash) r.hash = hash(test::small_bundle("not published"));
    test::ErrorLog log;
    auto result = run(r);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.bytes.empty());
    EXPECT_NE(result.error.find(c.error_part), std::string::npos) << result.error;
    ASSERT_EQ(log.lines.size(), 1u);
    // The caller and the log get the same text, and the log gets it once.
    EXPECT_EQ(log.lines[0], result.error);
    EXPECT_EQ(cached(), std::vector<Hash>{hash(v1)});
    EXPECT_EQ(cache.load("gameplay", hash(v1)), v1);
}

// The path picks how the server misbehaves: "cut/100/gameplay" stops the body after 100 bytes, and
// "loop" keeps redirecting. In the "wrong_hash" row the transfer is complete and has the expected
// size, so only the hash check can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Table, FetchRefusal,
    ::testing::Values(Refusal{"cut", "cut/100/gameplay", 0, false, "transfer closed"},
                      Refusal{"missing", "nothing", 0, false, "HTTP 404"},
                      Refusal{"server_error", "status/500", 0, false, "HTTP 500"},
                      Refusal{"oversized", "gameplay", -1, false, "larger than the limit"},
                      Refusal{"undersized", "gameplay", +1, false, "got"},
                      Refusal{"short_content_length", "short-length/gameplay", 0, false, "expected"},
                      Refusal{"wrong_hash", "gameplay", 0, true, "do not match the expected hash"},
                      Refusal{"redirect_loop", "loop", 0, false, "redirects"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Fetch, ASizeThatDisagreesWithAGoodCopyLeavesTheCopy) {
    seed(v1);
    publish(v1);
    auto r = request(v1);
    // Neither the cached copy nor the served bundle has this size, so the fetch fails. The copy
    // still matches its hash, though, so it must not be deleted as damaged.
    r.size += 1;
    test::ErrorLog log;
    EXPECT_FALSE(run(r).ok);
    EXPECT_EQ(cached(), std::vector<Hash>{hash(v1)});
    EXPECT_EQ(cache.load("gameplay", hash(v1)), v1);
}

TEST_F(Fetch, ARequestWithoutHashOrSizeIsRefusedWithoutARequest) {
    test::ErrorLog log;
    auto r = request(v1);
    // Hash and size are each blanked in turn while the other stays valid, so each must be refused
    // on its own account. That makes the two log lines expected below.
    r.hash = Hash{};
    EXPECT_FALSE(run(r).ok);
    auto s = request(v1);
    s.size = 0;
    EXPECT_FALSE(run(s).ok);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(Fetch, ProgressMovesWhileTheBundleArrives) {
    publish(v2);
    // Driven by hand, because run() returns only once the fetch has finished, and this one has to
    // be looked at while it is stalled.
    engine::cache::CachedFetch fetch(cache, downloader, request(v2, "stall-chunked/gameplay"));
    ASSERT_TRUE(test::poll_until(downloader, [&] {
        fetch.update();
        return fetch.progress() > 0.0f;
    }));
    EXPECT_FALSE(fetch.finished());
    // No length announced (chunked): the manifest's size is the total.
    EXPECT_FLOAT_EQ(fetch.progress(), static_cast<float>(v2.size() / 2) / static_cast<float>(v2.size()));
    // Cancelling finishes the fetch at once, with no further polling. The part that had arrived is
    // not stored.
    fetch.cancel();
    EXPECT_TRUE(fetch.finished());
    EXPECT_FALSE(fetch.result().ok);
    EXPECT_TRUE(cached().empty());
}

}  // namespace
