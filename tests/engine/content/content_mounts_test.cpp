/*
 * Checks how content names resolve through stacked sources: a folder on disk and a bundle built in
 * memory. The Mounts fixture mounts the folder at the back and leaves the bundle built but
 * unmounted, so each test decides when it joins with mount_front. Reads, listings, error texts and
 * change notices then go through the mounts, while FolderSource and open_bundle_file are also
 * tested on their own.
 */
#include "engine/content/bundle_source.h"
#include "engine/content/content_mounts.h"
#include "engine/content/folder_source.h"
#include "tests/engine/bundle/raw_zip.h"
#include "tests/support/content_dir.h"
#include "tools/bundle_builder/bundle_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Writes the files as a bundle and opens the bytes again, so what the tests mount has passed
// through both the writer and the archive reader. The label passed to the source is the one the
// error test expects in its list of mounts. The checks are EXPECT because ASSERT cannot be used in
// a function that returns a value.
std::shared_ptr<engine::BundleSource> bundle_of(std::vector<tools::BundleFile> files) {
    auto written = tools::write_bundle(std::move(files));
    EXPECT_TRUE(written.ok) << written.error;
    auto opened = engine::bundle::BundleArchive::open(std::move(written.bytes), "bundle 'gameplay'");
    EXPECT_TRUE(opened) << opened.error;
    return std::make_shared<engine::BundleSource>(std::move(opened.archive), "bundle 'gameplay'");
}

// Both sources hold scenes/1.json under different object names, which shows the tests whose copy
// was served. The remaining files exist in one source only.
struct Mounts : ::testing::Test {
    test::ContentDir folder;
    engine::ContentMounts mounts;
    std::shared_ptr<engine::BundleSource> bundle;

    void SetUp() override {
        folder.write("scenes/Menu.json", R"({"objects": []})");
        folder.write("scenes/1.json", R"({"objects": [{"name": "folder copy"}]})");
        folder.write("prefabs/car.json", R"({"objects": [{"name": "Car"}]})");
        mounts.mount_back(std::make_shared<engine::FolderSource>(folder.path()));
        bundle = bundle_of({{"scenes/1.json", bytes_of(R"({"objects": [{"name": "bundle copy"}]})")},
                            {"scenes/2.json", bytes_of(R"({"objects": []})")},
                            {"scenes/levels/deep.json", bytes_of("{}")},
                            {"clips/broken.json", bytes_of("{ not json")}});
    }
    // Reads through the mounts, so the result depends on their current order. A failed read is
    // recorded and gives an empty name. The file must hold at least one named object, because the
    // lookups are chained without checks.
    std::string first_name(std::string_view file) {
        std::string error;
        auto doc = mounts.read_json(file, error);
        EXPECT_TRUE(doc) << error;
        return doc ? doc->find("objects")->as_array().at(0).find("name")->as_string() : "";
    }
};

TEST_F(Mounts, TheFrontSourceServesAFileBothHoldAndUnmountingRestoresTheFolder) {
    EXPECT_EQ(first_name("scenes/1.json"), "folder copy");
    mounts.mount_front(bundle);
    EXPECT_EQ(first_name("scenes/1.json"), "bundle copy");
    EXPECT_TRUE(mounts.contains("scenes/2.json"));
    EXPECT_TRUE(mounts.unmount(bundle.get()));
    // The source is already gone, so a second unmount reports false and changes nothing.
    EXPECT_FALSE(mounts.unmount(bundle.get()));
    EXPECT_EQ(first_name("scenes/1.json"), "folder copy");
    EXPECT_FALSE(mounts.contains("scenes/2.json"));
}

TEST_F(Mounts, ListingJoinsEverySourceOnceWithoutSubfolders) {
    mounts.mount_front(bundle);
    // The folder gives Menu.json, the bundle gives 2.json, and 1.json is in both but listed once.
    // The bundle's scenes/levels/deep.json lies one level further down and is left out. Names keep
    // their folder, so they can be passed straight to read_json.
    EXPECT_EQ(mounts.list("scenes"),
              (std::vector<std::string>{"scenes/1.json", "scenes/2.json", "scenes/Menu.json"}));
    EXPECT_EQ(mounts.list("nowhere"), std::vector<std::string>{});
}

TEST_F(Mounts, ErrorsNameTheFileAndWhy) {
    mounts.mount_front(bundle);
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"scenes/11.json", "scenes/11.json: in no content mount (bundle 'gameplay', content folder "},
        {"../etc/passwd", "'../etc/passwd': a content name is a path of plain names"},
        {"/etc/passwd", "'/etc/passwd': an absolute path"},
        {"clips/broken.json", "clips/broken.json: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(mounts.read_json(c.file, error)) << c.file;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest, such as the folder's path or the parser's detail, is left open.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.file << ": " << error;
    }
}

TEST(FolderSource, ReadsOnlyRegularFilesInsideItsFolder) {
    test::ContentDir folder;
    folder.write("scenes/a.json", "{}");
    // A directory with a file's name: it exists, so the source reports it as found but with an
    // error, unlike the missing file.
    std::filesystem::create_directories(folder.path() / "scenes/dir.json");
    const engine::FolderSource source(folder.path());
    EXPECT_TRUE(source.read("scenes/a.json").ok());
    EXPECT_FALSE(source.read("scenes/missing.json").found);
    const auto dir = source.read("scenes/dir.json");
    EXPECT_TRUE(dir.found);
    EXPECT_NE(dir.error.find("not a regular file"), std::string::npos) << dir.error;
    // The path would lead to the existing scenes/a.json, but a name with '..' is refused and not
    // simplified.
    EXPECT_FALSE(source.read("scenes/../scenes/a.json").found);
    EXPECT_EQ(source.list("scenes"), std::vector<std::string>{"scenes/a.json"});
}

TEST_F(Mounts, EveryMountAndUnmountIsAChangeTheOwnerHears) {
    int heard = 0;
    mounts.on_change([&] { ++heard; });
    const auto before = mounts.generation();
    mounts.mount_front(bundle);
    EXPECT_TRUE(mounts.unmount(bundle.get()));
    EXPECT_FALSE(mounts.unmount(bundle.get()));  // nothing changed
    // One mount and one successful unmount make two notices, and the generation moves by the same
    // two steps.
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(mounts.generation(), before + 2);
}

// A bundle file handed to the game (--bundle) is read within the limits and checked like a
// download; anything else is one line naming the file.
TEST(BundleFile, AGoodFileMountsAndAHostileOneIsOneLineNamingIt) {
    test::ContentDir dir;
    auto written = tools::write_bundle({{"scenes/1.json", bytes_of(R"({"objects": []})")}});
    ASSERT_TRUE(written.ok) << written.error;
    const auto good = dir.path() / "gameplay";
    // The stream is a temporary, so it is closed at the end of this statement and the bytes are on
    // disk before open_bundle_file reads them.
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(written.bytes.data()),
                                                std::streamsize(written.bytes.size()));
    std::string error;
    const auto source = engine::open_bundle_file(good, error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(source->contains("scenes/1.json"));
    EXPECT_EQ(source->label(), "bundle " + good.string());

    // A zip whose only entry climbs out of the content.
    const auto zip = test::make_zip({test::stored("../evil.json", test::bytes_of("{}"))});
    dir.write("dotdot", std::string(zip.begin(), zip.end()));
    dir.write("garbage", "this is not a zip archive");
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"garbage", ": "},
        {"dotdot", "'..'"},
        {"missing", ": no such file"},
        {"scenes", ": not a regular file"},
    };
    for (const auto& c : cases) {
        // Cleared so that the message of the previous case cannot satisfy the checks of this one.
        error.clear();
        EXPECT_FALSE(engine::open_bundle_file(dir.path() / c.file, error)) << c.file;
        EXPECT_EQ(error.rfind("bundle " + (dir.path() / c.file).string(), 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
