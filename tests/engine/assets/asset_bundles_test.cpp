// The asset-bundle service: what mount and unload do to the content, how a manifest bundle is
// read (and refused), and that transfers move on only in the frame's first step.

#include "engine/assets/asset_bundles.h"
#include "engine/bundle/bundle_archive.h"
#include "tools/bundle_builder/bundle_writer.h"

#include "tests/support/content_dir.h"
#include "tests/support/error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Builds the bundle in memory with the same writer the bundle tool uses, so these tests follow its
// format without fixture files.
Bytes zip(std::vector<tools::BundleFile> files) {
    auto written = tools::write_bundle(std::move(files));
    EXPECT_TRUE(written.ok) << written.error;
    return written.bytes;
}

struct Service : testing::Test {
    // Declaration order matters: the service is built from the directory, the world and the
    // mounts, so it comes last and is destroyed first, while the world it joined still exists.
    test::ContentDir dir;
    engine::World world;
    engine::ContentMounts mounts;
    engine::AssetBundles bundles{world, mounts, {dir.path() / "cache", false, {}}};
};

TEST_F(Service, JoinsItsWorldAsAServiceAndLeavesIt) {
    EXPECT_EQ(world.service<engine::AssetBundles>(), &bundles);
    {
        // The inner service shares the mounts but joins another world. Being declared after that
        // world, it is destroyed before it at the end of the block.
        engine::World other;
        engine::AssetBundles second(other, mounts, {dir.path() / "c2", false, {}});
        EXPECT_EQ(other.service<engine::AssetBundles>(), &second);
    }
}

TEST_F(Service, AMountedBundleServesItsScenesUntilUnloaded) {
    // The text file is there to show that scene_paths lists the scene and leaves other entries
    // out.
    const Bytes bundle = zip({{"scenes/1.json", bytes_of("{\"objects\": []}")}, {"notes.txt", bytes_of("x")}});
    auto mounted = bundles.mount("gameplay", engine::bundle::hash_bytes(bundle), bundle);
    ASSERT_TRUE(mounted) << mounted.error;
    EXPECT_THAT(mounted.bundle->scene_paths(), ElementsAre("scenes/1.json"));
    EXPECT_TRUE(mounts.contains("scenes/1.json"));
    bundles.unload(mounted.bundle);
    EXPECT_FALSE(mounts.contains("scenes/1.json"));
    bundles.unload(mounted.bundle);  // twice, or null: nothing
    bundles.unload(nullptr);
}

TEST_F(Service, BytesThatAreNoBundleMountNothingWithOneLine) {
    test::ErrorLog log;
    // A refusal has to leave no trace in the mounts and to be logged once, with the bundle's name,
    // since the caller gets back just a false result.
    auto mounted = bundles.mount("gameplay", {}, bytes_of("not a zip at all"));
    EXPECT_FALSE(mounted);
    EXPECT_TRUE(mounts.sources().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr("bundle 'gameplay'"));
}

TEST_F(Service, TheManifestIsReadFromItsBundleAndEachFaultIsOneLineNamingTheAddress) {
    // The listed bundle does not have to exist: reading the manifest needs a well-formed entry
    // with name, hash and size, and fetches nothing.
    const std::string doc = R"({"format": 1, "bundles": [{"name": "gameplay", "hash": ")" + std::string(32, 'a') +
                            R"(", "size": 10}]})";
    auto good = engine::AssetBundles::read_manifest({true, 200, zip({{"AssetBundleManifest", bytes_of(doc)}}), {}}, "u");
    ASSERT_TRUE(good) << good.error;
    ASSERT_TRUE(good.manifest->find("gameplay"));
    EXPECT_EQ(good.manifest->find("gameplay")->size, 10u);

    struct Case {
        engine::net::DownloadResult download;
        const char* why;
    };
    // The cases fail one stage later each time: the download itself, opening the body as a bundle,
    // finding the manifest asset in it, and reading that asset's text.
    const Case cases[] = {
        {{false, 404, {}, "the server answered HTTP 404"}, "HTTP 404"},
        {{true, 200, bytes_of("<html>"), {}}, "manifest bundle http://s/AssetBundles refused"},
        {{true, 200, zip({{"Other", bytes_of(doc)}}), {}}, "it holds no asset 'AssetBundleManifest'"},
        {{true, 200, zip({{"AssetBundleManifest", bytes_of("[[[[[[[[[[[[]]]]]]]]]]]]")}}), {}}, "refused"},
    };
    for (const Case& c : cases) {
        // A new log for each case keeps the count at one line per fault, not a running total.
        test::ErrorLog log;
        auto read = engine::AssetBundles::read_manifest(c.download, "http://s/AssetBundles");
        EXPECT_FALSE(read);
        ASSERT_EQ(log.lines.size(), 1u) << c.why;
        EXPECT_THAT(log.lines[0], HasSubstr("http://s/AssetBundles"));
        EXPECT_THAT(log.lines[0], HasSubstr(c.why));
    }
}

TEST_F(Service, AFetchMovesOnInTheFramesFirstStepAndIsCached) {
    const Bytes bundle = zip({{"scenes/1.json", bytes_of("{}")}});
    const auto file = dir.path() / "gameplay";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the fetch below opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bundle.data()), std::streamsize(bundle.size()));
    const auto hash = engine::bundle::hash_bytes(bundle);
    auto fetch = bundles.fetch("gameplay", "file://" + file.string(), hash, bundle.size());
    EXPECT_FALSE(fetch->finished());  // nothing moves between frames
    // The cap of 20 frames turns a fetch that never ends into a failed assertion instead of a
    // hang.
    for (int frame = 0; frame < 20 && !fetch->finished(); ++frame) world.step(1.0f / 60);
    ASSERT_TRUE(fetch->finished());
    EXPECT_TRUE(fetch->ok()) << fetch->error();
    EXPECT_FALSE(fetch->from_cache());
    EXPECT_EQ(bundles.cached("gameplay", hash), bundle);
    EXPECT_FALSE(bundles.cached("gameplay", {}));  // the all-zero hash names no copy
    // This address leads to no bundle, so success can come only from the copy cached under the
    // same name and hash. It is also ready without a world step, unlike the first fetch.
    auto again = bundles.fetch("gameplay", "file:///nowhere", hash, bundle.size());
    EXPECT_TRUE(again->ok());
    EXPECT_TRUE(again->from_cache());
}

TEST_F(Service, ForcedOfflineWinsOverAnyProbe) {
    // The probe reports a connection throughout, so the change from reachable to unreachable is
    // due to force_offline alone.
    bundles.set_reachability_probe([] { return true; });
    EXPECT_TRUE(bundles.reachable());
    bundles.force_offline(true);
    EXPECT_FALSE(bundles.reachable());
}

}  // namespace
