// Where a running game's content comes from: the shipped folder alone opens the app's scenes
// but no level; the gameplay bundle in front opens the levels; whatever is mounted later brings
// its sounds and sprites along.

#include "app/runtime.h"
#include "engine/content/folder_source.h"
#include "engine/ui/sprite_sizes.h"

#include "tests/support/content_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace app {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Opens the runtime on the shipped content folder, with or without a bundle in front, and checks
// which scenes, sounds and sprites can then be found. Each test gets its runtime from start(),
// where an empty bundle path means the content folder alone, and a refused start comes back as
// null with the reason in error. The data folder lies inside the fixture's scratch directory, so
// two starts within one test share it.
class RuntimeContent : public testing::Test {
protected:
    std::unique_ptr<Runtime> start(const std::filesystem::path& bundle, std::string& error) {
        RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.data_dir = scratch.path() / "data";
        options.bundle = bundle;
        return Runtime::start(options, error);
    }
    test::ContentDir scratch;
};

TEST_F(RuntimeContent, ALevelOpensOnlyWithTheGameplayBundleMounted) {
    std::string error;
    auto app_only = start({}, error);
    ASSERT_TRUE(app_only) << error;
    EXPECT_TRUE(app_only->load_first_scene("Menu", error)) << error;
    EXPECT_FALSE(app_only->load_first_scene("1", error));
    EXPECT_EQ(error, "scene '1': scenes/1.json: in no content mount (content folder " DRAGRACE_CONTENT_DIR ")");
    // The next start uses the same data folder, so this runtime is destroyed first rather than
    // left open beside it.
    app_only.reset();

    error.clear();
    auto with_bundle = start(DRAGRACE_GAMEPLAY_BUNDLE, error);
    ASSERT_TRUE(with_bundle) << error;
    EXPECT_TRUE(with_bundle->load_first_scene("1", error)) << error;
    EXPECT_EQ(with_bundle->content.sources().front()->label(), "bundle " DRAGRACE_GAMEPLAY_BUNDLE);
}

TEST_F(RuntimeContent, AHostileBundleFileStopsTheStartWithOneLineNamingIt) {
    // The file begins with the signature of a zip entry, so looking at the first four bytes is not
    // enough to refuse it. The second name, "nowhere", is never written and covers a missing file.
    scratch.write("garbage", "PK\x03\x04 and then nothing a zip would hold");
    for (const char* file : {"garbage", "nowhere"}) {
        std::string error;
        EXPECT_FALSE(start(scratch.path() / file, error)) << file;
        EXPECT_THAT(error, StartsWith("bundle " + (scratch.path() / file).string() + ": "));
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(RuntimeContent, AMountAddedLaterBringsItsSoundsAndSpritesBesideTheShippedOnes) {
    std::string error;
    auto rt = start({}, error);
    ASSERT_TRUE(rt) << error;
    ASSERT_TRUE(rt->audio->find_clip("click"));
    const auto* before = rt->sprite_library(error);
    ASSERT_TRUE(before) << error;
    ASSERT_TRUE(before->find("menu_bg"));
    // The sprite must be absent before the mount, or finding it afterwards would prove nothing.
    ASSERT_FALSE(before->find("crowd_banner"));
    EXPECT_FALSE(rt->sprite_sizes.find("crowd_banner"));

    test::ContentDir level;
    level.write("sounds/level.json", R"({"clips": [{"name": "crowd", "length": 3}]})");
    level.write("sprites/level.json", R"({"sprites": [{"name": "crowd_banner", "size": [64, 16], "ops": []}]})");
    rt->content.mount_front(std::make_shared<engine::FolderSource>(level.path()));
    ASSERT_TRUE(rt->audio->find_clip("crowd"));
    EXPECT_FLOAT_EQ(rt->audio->find_clip("crowd")->length, 3);
    EXPECT_TRUE(rt->audio->find_clip("click"));
    // This must come before the next sprite_library call: mounting moves the content's generation
    // on, and the sprites' generation catches up only when the library is asked for again.
    EXPECT_NE(rt->sprites_generation(), rt->content.generation());  // a window paints again
    const auto* after = rt->sprite_library(error);
    ASSERT_TRUE(after) << error;
    EXPECT_TRUE(after->find("crowd_banner"));
    EXPECT_TRUE(after->find("menu_bg"));
    EXPECT_EQ(rt->sprites_generation(), rt->content.generation());
    EXPECT_EQ(rt->sprite_sizes.find("crowd_banner"), (engine::Vec2{64, 16}));
}

}  // namespace
}  // namespace app
