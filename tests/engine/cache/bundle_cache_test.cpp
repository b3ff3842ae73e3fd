/*
 * Tests the bundle cache on real files in a temporary folder, where a copy lies at
 * bundles/name/hash. The tests store and load copies, then look at the folder to see what was
 * kept, replaced or removed. Some change the folder behind the cache's back with damaged copies,
 * part files or links, and check that later loads and stores cope with them.
 */
#include "engine/cache/bundle_cache.h"

#include "tests/engine/cache/cache_fixture.h"
#include "tests/support/error_log.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using Cache = test::CacheFixture;

TEST_F(Cache, StoresByNameAndHashAndLoadsVerified) {
    seed(v1);
    EXPECT_EQ(files(), std::vector<std::string>{"gameplay/" + hash(v1).to_hex()});
    EXPECT_EQ(cache.load("gameplay", hash(v1)), v1);
    EXPECT_EQ(cache.load("gameplay", hash(v1), v1.size()), v1);
    // Name and hash must both match: neither another hash under this name nor this hash under
    // another name finds the copy.
    EXPECT_FALSE(cache.load("gameplay", hash(v2)));
    EXPECT_FALSE(cache.load("other", hash(v1)));
}

TEST_F(Cache, ANewCopyReplacesTheOldOnlyOnceStored) {
    seed(v1);
    test::ErrorLog log;
    EXPECT_FALSE(cache.store("gameplay", hash(v2), v1));  // bytes that are not what they claim
    EXPECT_EQ(cached(), std::vector<Hash>{hash(v1)});
    seed(v2);
    EXPECT_EQ(cached(), std::vector<Hash>{hash(v2)});
    EXPECT_EQ(cache.load("gameplay", hash(v2)), v2);
}

TEST_F(Cache, RefusesBadNamesAndWritesNothingOutside) {
    // Covers the empty name, parent folders, both kinds of slash, a leading dot, an absolute path
    // and a name of 65 characters.
    for (const std::string& name : std::vector<std::string>{"", "..", "../escape", "a/b", ".hidden", "a\\b", "/tmp/x", std::string(65, 'n')}) {
        EXPECT_FALSE(cache.store(name, hash(v1), v1)) << name;
        EXPECT_FALSE(cache.load(name, hash(v1))) << name;
    }
    EXPECT_TRUE(files().empty());
    // This is where "../escape" would land if it were joined to the cache folder unchecked.
    EXPECT_FALSE(fs::exists(dir / "escape"));
    EXPECT_FALSE(cache.store("gameplay", Hash{}, v1));  // the zero hash names nothing
}

TEST_F(Cache, DamagedCopiesAreRemovedWithOneLine) {
    struct Damage {
        std::string name;
        void (*apply)(const fs::path&);
    };
    const Damage damages[] = {
        {"flipped byte", [](const fs::path& f) {
             // Opening for both reading and writing keeps the old content; output alone would
             // empty the file first. Just one byte is overwritten, so the length stays right and
             // only the hash can show the damage.
             std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
             s.seekp(100);
             s.put('\x7f');
         }},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
        {"grown", [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "x"; }},
        {"emptied", [](const fs::path& f) { fs::resize_file(f, 0); }},
    };
    // Each round seeds again, because the load in the round before removed the copy. The log is
    // new each time too, so the expected single line belongs to this damage alone.
    for (const Damage& d : damages) {
        seed(v1);
        d.apply(dir / "bundles" / "gameplay" / hash(v1).to_hex());
        test::ErrorLog log;
        EXPECT_FALSE(cache.load("gameplay", hash(v1), v1.size())) << d.name;
        ASSERT_EQ(log.lines.size(), 1u) << d.name;
        EXPECT_NE(log.lines[0].find("removed"), std::string::npos) << log.lines[0];
        EXPECT_TRUE(cached().empty()) << d.name;
    }
}

TEST_F(Cache, LeftoversOfACrashedStoreGoWithTheNextStore) {
    fs::create_directories(dir / "bundles" / "gameplay");
    // The leftover carries the hash of v2 while the next store is for v1, so the cleanup has to
    // cover part files of other hashes as well.
    std::ofstream(dir / "bundles" / "gameplay" / (hash(v2).to_hex() + ".part")) << "half";
    EXPECT_TRUE(cached().empty());  // a part file is no copy
    seed(v1);
    EXPECT_EQ(files(), std::vector<std::string>{"gameplay/" + hash(v1).to_hex()});
}

TEST_F(Cache, ALinkInPlaceOfACopyIsNotFollowed) {
    std::ofstream(dir / "outside") << "secret";
    fs::create_directories(dir / "bundles" / "gameplay");
    // The link takes the exact path where the copy of v1 would lie, so the load does come across
    // it.
    fs::create_symlink(dir / "outside", dir / "bundles" / "gameplay" / hash(v1).to_hex());
    test::ErrorLog log;
    EXPECT_FALSE(cache.load("gameplay", hash(v1)));
    // Storing replaces the link itself; the file it pointed at is untouched.
    seed(v1);
    EXPECT_FALSE(fs::is_symlink(dir / "bundles" / "gameplay" / hash(v1).to_hex()));
    std::ifstream in(dir / "outside");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
}

}  // namespace
