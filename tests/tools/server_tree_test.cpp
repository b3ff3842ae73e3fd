/*
 * Builds server trees from a small content folder in a temporary directory and checks them by
 * reading the output files back. The fixture writes the content and the list, build() turns them
 * into a tree under a chosen name, and read_tree() opens the manifest bundle first and then the
 * gameplay bundle. Tests compare whole files byte by byte, follow a content change through to the
 * hash, and feed in bad lists that must be refused. The last test builds nothing and reads a tree
 * that already exists.
 */
#include "tools/bundle_builder/server_tree.h"

#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/manifest.h"
#include "tests/engine/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::platform_test::TempDir;

// A file that cannot be opened gives an empty vector rather than a failure, so two missing files
// would compare equal.
std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces an existing file. The temporary stream closes at the end of its statement, so the text
// is on disk before a build reads it.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads a built tree back the way the game will: manifest bundle, manifest, then the bundle.
struct Tree {
    // Stays default-constructed when the manifest bundle does not open or the manifest does not
    // parse.
    engine::bundle::Manifest manifest;
    // The bundle file exactly as stored, kept so that tests can recompute the hash and size the
    // manifest states.
    std::vector<std::uint8_t> gameplay;
    std::unique_ptr<engine::bundle::BundleArchive> archive;
};
// Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. After a
// failure the tree comes back partly filled, with a null archive if the manifest bundle did not
// open.
Tree read_tree(const fs::path& out) {
    Tree tree;
    auto manifest_bundle = engine::bundle::BundleArchive::open(read(out / "AssetBundles"), "AssetBundles");
    EXPECT_TRUE(manifest_bundle) << manifest_bundle.error;
    if (!manifest_bundle) return tree;
    auto asset = manifest_bundle.archive->read("AssetBundleManifest");
    auto parsed = engine::bundle::parse_manifest(std::string(asset.bytes.begin(), asset.bytes.end()));
    EXPECT_TRUE(parsed) << parsed.error;
    if (parsed) tree.manifest = *parsed.manifest;
    tree.gameplay = read(out / "gameplay");
    auto opened = engine::bundle::BundleArchive::open(tree.gameplay, "gameplay");
    EXPECT_TRUE(opened) << opened.error;
    tree.archive = std::move(opened.archive);
    return tree;
}

class ServerTree : public ::testing::Test {
protected:
    // The list names the folder scenes/ and not menu.json, so a build should pack two of the three
    // content files. The list itself lies beside the content folder, not in it.
    ServerTree() {
        write(dir / "content/scenes/1.json", "{\"level\": 1}");
        write(dir / "content/scenes/2.json", "{\"level\": 2}");
        write(dir / "content/menu.json", "{\"menu\": true}");
        write(dir / "list.json", "{\"gameplay\": [\"scenes/\"]}");
    }
    // The output name is a parameter so that one test can build several trees from the same
    // content and compare them. The last field, "3", is the version that ends up in Version.txt
    // with a newline.
    tools::ServerTreeResult build(const std::string& out) {
        return tools::build_server_tree({dir / "content", dir / "list.json", dir / out, "3"});
    }
    TempDir dir;
};

TEST_F(ServerTree, WritesTheManifestBundleTheBundleAndVersion) {
    auto result = build("out");
    ASSERT_TRUE(result.ok) << result.error;
    Tree tree = read_tree(dir / "out");
    ASSERT_EQ(tree.manifest.bundles.size(), 1u);
    const auto& entry = tree.manifest.bundles[0];
    EXPECT_EQ(entry.name, "gameplay");
    // The hash covers the whole bundle file, not the contents of its entries.
    EXPECT_EQ(entry.hash, engine::bundle::hash_bytes(tree.gameplay));
    EXPECT_EQ(entry.size, tree.gameplay.size());
    ASSERT_TRUE(tree.archive);
    ASSERT_EQ(tree.archive->entries().size(), 2u);  // the menu is not in the list
    EXPECT_EQ(tree.archive->entries()[0].name, "scenes/1.json");
    auto level = tree.archive->read("scenes/2.json");
    EXPECT_EQ(std::string(level.bytes.begin(), level.bytes.end()), "{\"level\": 2}");
    EXPECT_EQ(read(dir / "out/Version.txt"), (std::vector<std::uint8_t>{'3', '\n'}));
    EXPECT_EQ(result.summary, "gameplay " + entry.hash.to_hex() + " " + std::to_string(entry.size) + "\n");
}

TEST_F(ServerTree, SameContentGivesTheSameBytes) {
    ASSERT_TRUE(build("a").ok);
    // File times and creation order differ; the output may not.
    write(dir / "content/scenes/1.json", "{\"level\": 1}");
    // Puts this file 50 hours back while 1.json has just been rewritten with the same text, so the
    // two builds see different times but equal content.
    fs::last_write_time(dir / "content/scenes/2.json", fs::file_time_type::clock::now() - std::chrono::hours(50));
    ASSERT_TRUE(build("b").ok);
    for (const char* file : {"AssetBundles", "gameplay", "Version.txt"})
        EXPECT_EQ(read(dir / "a" / file), read(dir / "b" / file)) << file;
}

TEST_F(ServerTree, AChangedFileGivesAnotherHash) {
    ASSERT_TRUE(build("a").ok);
    write(dir / "content/scenes/2.json", "{\"level\": 2, \"rival\": 5}");
    ASSERT_TRUE(build("b").ok);
    Tree a = read_tree(dir / "a"), b = read_tree(dir / "b");
    EXPECT_NE(a.manifest.bundles[0].hash, b.manifest.bundles[0].hash);
    EXPECT_EQ(b.manifest.bundles[0].hash, engine::bundle::hash_bytes(b.gameplay));
    // A change outside the list changes nothing.
    write(dir / "content/menu.json", "{\"menu\": false}");
    // Compared with b, not a, because b already holds the changed level; only the menu differs
    // between b and c.
    ASSERT_TRUE(build("c").ok);
    EXPECT_EQ(read(dir / "b/gameplay"), read(dir / "c/gameplay"));
}

struct BadList {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    std::string name;
    std::string list;
    std::string error_part;
};

class ServerTreeList : public ServerTree, public ::testing::WithParamInterface<BadList> {};

TEST_P(ServerTreeList, IsRefusedWithOneLineAndNothingReadOutside) {
    write(dir / "secret.json", "outside the content folder");
    // The link exists for each row, but matters just to the rows that list scenes/ or the link
    // itself.
    fs::create_symlink(dir / "secret.json", dir / "content/scenes/link.json");
    // Overwrites the valid list from the fixture's constructor.
    write(dir / "list.json", GetParam().list);
    auto result = build("out");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(GetParam().error_part), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    // A refused list must leave no manifest bundle behind.
    EXPECT_FALSE(fs::exists(dir / "out/AssetBundles"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerTreeList,
    ::testing::Values(BadList{"not_json", "{gameplay", "not a JSON object"},
                      BadList{"no_bundle", "{}", "names no bundle"},
                      BadList{"empty_bundle", "{\"gameplay\": []}", "needs a list"},
                      BadList{"manifest_name", "{\"AssetBundles\": [\"menu.json\"]}", "cannot be a bundle name"},
                      BadList{"path_name", "{\"../x\": [\"menu.json\"]}", "cannot be a bundle name"},
                      BadList{"parent", "{\"gameplay\": [\"../secret.json\"]}", "contains '..'"},
                      BadList{"absolute", "{\"gameplay\": [\"/etc/hostname\"]}", "absolute"},
                      BadList{"missing", "{\"gameplay\": [\"scenes/9.json\"]}", "is not a file"},
                      BadList{"twice", "{\"gameplay\": [\"menu.json\", \"menu.json\"]}", "listed twice"},
                      BadList{"link_in_folder", "{\"gameplay\": [\"scenes/\"]}", "symbolic link"},
                      BadList{"link", "{\"gameplay\": [\"scenes/link.json\"]}", "symbolic link"},
                      BadList{"number", "{\"gameplay\": [3]}", "non-string"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ServerTreeBuild, TheCMakeFunctionBuiltTheFixtureTree) {
    // BUILT_TREE must already hold a finished tree when this runs. The entry checked below sits
    // two folders deep, so its name has to keep the whole relative path.
    Tree tree = read_tree(BUILT_TREE);
    ASSERT_TRUE(tree.archive);
    ASSERT_EQ(tree.archive->entries().size(), 2u);
    EXPECT_EQ(tree.archive->entries()[1].name, "scenes/levels/2.json");
    EXPECT_EQ(tree.manifest.bundles.at(0).hash, engine::bundle::hash_bytes(tree.gameplay));
}

}  // namespace
