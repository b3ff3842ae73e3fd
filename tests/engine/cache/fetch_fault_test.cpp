// The bundle download cut at random byte offsets: after every attempt the cache holds exactly one
// copy, verified, of the old bundle or the new one, never anything else.

#include "engine/cache/cached_fetch.h"

#include "tests/engine/cache/cache_fixture.h"
#include "tests/support/error_log.h"

#include <random>

namespace {

using FetchFault = test::CacheFixture;

TEST_F(FetchFault, CutAtRandomOffsetsTheCacheHoldsOnlyAVerifiedCopy) {
    seed(v1);
    publish(v2);
    std::mt19937 random(20261224);
    std::uniform_int_distribution<std::size_t> offset(0, v2.size());  // v2.size(): not cut at all
    int accepted = 0, refused = 0;
    test::ErrorLog log;  // keeps the expected refusals out of the test output
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::size_t cut = attempt % 10 == 9 ? v2.size() : offset(random);
        const auto before = cached();
        auto result = run(request(v2, "cut/" + std::to_string(cut) + "/gameplay"));
        const auto after = cached();
        ASSERT_EQ(after.size(), 1u) << "cut at " << cut;
        ASSERT_EQ(files().size(), 1u) << "cut at " << cut;  // no part file left behind
        if (result.ok) {
            ++accepted;
            ASSERT_EQ(cut, v2.size());
            ASSERT_EQ(result.bytes, v2);
            ASSERT_EQ(after[0], hash(v2));
            ASSERT_EQ(cache.load("gameplay", hash(v2), v2.size()), v2);
            seed(v1);  // start the next attempts from the old copy again
        } else {
            ++refused;
            ASSERT_LT(cut, v2.size());
            ASSERT_EQ(after, before) << "cut at " << cut;
            ASSERT_EQ(cache.load("gameplay", after[0]), after[0] == hash(v1) ? v1 : v2);
        }
    }
    EXPECT_GE(accepted, 20);
    EXPECT_GE(refused, 150);
}

}  // namespace
