// The pieces together as the bootstrap will use them: a tree written by the bundle builder, served
// over HTTP or from a file: address; the manifest bundle downloaded and read, the gameplay bundle
// fetched through the cache and opened, a scene read from it.

#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/manifest.h"
#include "tests/engine/cache/cache_fixture.h"
#include "tools/bundle_builder/server_tree.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;

class ServerTreeFetch : public test::CacheFixture {
protected:
    ServerTreeFetch() {
        fs::create_directories(dir / "content/scenes");
        std::ofstream(dir / "content/scenes/1.json") << "{\"objects\": []}";
        std::ofstream(dir / "list.json") << "{\"gameplay\": [\"scenes/\"]}";
        auto built = tools::build_server_tree({dir / "content", dir / "list.json", dir / "tree", "1"});
        EXPECT_TRUE(built.ok) << built.error;
        for (const char* name : {"AssetBundles", "gameplay", "Version.txt"}) {
            std::ifstream in(dir / "tree" / name, std::ios::binary);
            server.put(name, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }

    // Manifest, then the gameplay bundle through the cache; the level scene's text, or the error.
    std::string boot(const std::string& base) {
        auto download = downloader.start({.url = base + "AssetBundles"});
        if (!test::poll_until(downloader, [&] { return download->finished(); })) return "manifest never arrived";
        if (!download->result().ok) return download->result().error;
        auto manifest_bundle = engine::bundle::BundleArchive::open(download->take_result().bytes, "AssetBundles");
        if (!manifest_bundle) return manifest_bundle.error;
        auto asset = manifest_bundle.archive->read(engine::bundle::manifest_asset_name);
        if (!asset) return asset.error;
        auto manifest = engine::bundle::parse_manifest(std::string(asset.bytes.begin(), asset.bytes.end()));
        if (!manifest) return manifest.error;
        const auto* entry = manifest.manifest->find("gameplay");
        if (!entry) return "no gameplay bundle in the manifest";
        auto fetched = run({"gameplay", base + "gameplay", entry->hash, entry->size, {}, {}});
        if (!fetched.ok) return fetched.error;
        auto bundle = engine::bundle::BundleArchive::open(std::move(fetched.bytes), "gameplay");
        if (!bundle) return bundle.error;
        auto scene = bundle.archive->read("scenes/1.json");
        return scene ? std::string(scene.bytes.begin(), scene.bytes.end()) : scene.error;
    }
};

TEST_F(ServerTreeFetch, OverHttpThenFromTheCache) {
    EXPECT_EQ(boot(server.url("")), "{\"objects\": []}");
    EXPECT_EQ(server.requests(), 2);  // manifest and bundle
    EXPECT_EQ(boot(server.url("")), "{\"objects\": []}");
    EXPECT_EQ(server.requests(), 3);  // only the manifest again
}

TEST_F(ServerTreeFetch, FromAFileAddress) {
    EXPECT_EQ(boot("file://" + (dir / "tree").string() + "/"), "{\"objects\": []}");
    EXPECT_EQ(cached().size(), 1u);
}

}  // namespace
