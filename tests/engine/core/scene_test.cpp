/*
 * Checks when scene switches happen, what survives them and how failures are reported. The tests
 * write small JSON scenes into content folders; SceneManager picks a scene from its list and
 * SceneLoader builds the objects. A switch asked for with load or load_async waits for the end of
 * a world step, whereas load_now acts at once. Results are read from the world, from error strings
 * and from the journal that Probe and Manager write to. That journal and Manager::Instance are
 * shared by the whole process, so the fixture resets both before each test.
 */
#include "engine/core/singleton.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/content_dir.h"
#include "probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::GameObject;
using test::journal;
using ::testing::ElementsAre;

namespace {

// The pattern of process-wide managers: first copy lives on, later copies remove themselves.
class Manager : public engine::Component {
public:
    static constexpr std::string_view class_name = "Manager";
    static void describe(engine::ClassBuilder<Manager>&) {}
    static inline engine::Ref<Manager> Instance;
    void on_create() override {
        // A later copy leaves here, so the journal gets one entry per successful claim, which a
        // test counts.
        if (!engine::claim_singleton(*this, Instance)) return;
        journal().push_back("manager claimed");
    }
};

class SceneTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so loader was given registry and the mounts
    // before these types and files were added; they only have to be in place by the first load.
    SceneTest() {
        registry.add<test::Probe>().add<Manager>();
        journal().clear();
        Manager::Instance = nullptr;
        dir.write("scenes/A.json", R"({"objects": [{"name": "InA", "components": [{"type": "Probe"}]},
                                                   {"name": "Boss", "components": [{"type": "Manager"}]}]})");
        dir.write("scenes/B.json", R"({"objects": [{"name": "InB", "components": [{"type": "Probe"}]}]})");
        // The type Nope is not registered. The scene is still in the list, so the request is
        // accepted and the failure comes when the scene is built.
        dir.write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    }
    void frame() { world.step(1.0f / 60); }

    test::ContentDir dir;
    engine::World world;
    engine::ClassRegistry registry;
    engine::SceneLoader loader{world, registry, dir.mounts()};
    // The position in this list is the scene's index: A is 0 and B is 1, as active_index and
    // load(0) use it.
    engine::SceneManager scenes{world, loader, {"A", "B", "Broken"}};
};

TEST_F(SceneTest, LoadSwitchesAtTheEndOfTheFrameAndKeepsKeptAliveRoots) {
    std::string error;
    ASSERT_TRUE(scenes.load_now("A", error)) << error;
    EXPECT_EQ(scenes.active_name(), "A");
    EXPECT_EQ(scenes.active_index(), 0);
    GameObject& keeper = world.create("Keeper");
    world.keep_alive(keeper);
    // Gets the first frame of scene A over with, so that after the clear the journal holds just
    // what the next frame and its switch bring.
    frame();
    journal().clear();

    scenes.load("B");
    EXPECT_NE(world.find("InA"), nullptr);  // nothing changes until the frame ends
    frame();
    EXPECT_EQ(world.find("InA"), nullptr);
    EXPECT_NE(world.find("InB"), nullptr);
    EXPECT_EQ(world.find("Keeper"), &keeper);
    EXPECT_EQ(scenes.active_name(), "B");
    EXPECT_EQ(scenes.active_index(), 1);
    // The old scene's objects are told before the new scene's are created.
    auto j = journal();
    // Per-frame entries are dropped to leave the lifecycle order. InB.start is not expected, since
    // the switch comes only at the end of the frame.
    std::erase_if(j, [](auto& e) { return e.ends_with(".frame") || e.ends_with(".late") || e.ends_with(".physics"); });
    EXPECT_THAT(j, ElementsAre("InA.deactivate", "InA.destroy", "InB.create", "InB.activate"));
}

TEST_F(SceneTest, LaterCopiesOfASingletonDestroyThemselves) {
    std::string error;
    ASSERT_TRUE(scenes.load_now("A", error));
    Manager* first = Manager::Instance.get();
    ASSERT_NE(first, nullptr);
    scenes.load(0);  // the same scene again brings a second Boss
    // The first frame ends with the switch, where the new Boss fails to claim; the second leaves
    // time for its removal to finish.
    frame();
    frame();
    EXPECT_EQ(Manager::Instance.get(), first);
    EXPECT_EQ(world.find_all<Manager>().size(), 1u);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "manager claimed"), 1);
    EXPECT_NE(world.find("InA"), nullptr);
}

TEST_F(SceneTest, ASceneThatFailsToBuildLeavesTheRunningOneInPlace) {
    std::string error;
    ASSERT_TRUE(scenes.load_now("A", error));
    scenes.load("Broken");
    frame();
    EXPECT_EQ(scenes.active_name(), "A");
    EXPECT_NE(world.find("InA"), nullptr);
    EXPECT_THAT(scenes.last_error(), ::testing::HasSubstr("scenes/Broken.json: X: components[0]: unknown component type 'Nope'"));
    EXPECT_FALSE(scenes.load_now("Missing", error));
    EXPECT_EQ(error, "scene 'Missing' is not in the scene list");
}

TEST_F(SceneTest, BackgroundLoadSwitchesAtTheEndOfTheNextFrame) {
    std::string error;
    ASSERT_TRUE(scenes.load_now("A", error));
    frame();
    // Asked for during a frame, the switch comes at the end of the following one.
    std::shared_ptr<const engine::SceneLoadProgress> progress;
    // The request has to come from inside a frame, so a routine on InA makes it. The routine is
    // finished by the time the switch removes InA.
    world.find("InA")->get_component<test::Probe>()->start_routine(
        [](engine::SceneManager* m, std::shared_ptr<const engine::SceneLoadProgress>* out) -> engine::Routine {
            co_await engine::next_frame();
            *out = m->load_async("B");
        }(&scenes, &progress));
    frame();
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->done);
    EXPECT_EQ(scenes.active_name(), "A");
    frame();
    EXPECT_TRUE(progress->done);
    EXPECT_EQ(progress->error, "");
    EXPECT_EQ(scenes.active_name(), "B");
}

// A level is listed from the start but opens only once a mount holds it (as the accepted
// bundle does); its prefabs then come from the front copy, even a prefab read before.
TEST(SceneMounts, AListedSceneInNoMountIsAnErrorNamingItUntilAMountInFrontHoldsIt) {
    // At first the loader can reach only app. The bundle holds scene 3 and its own prefabs/p.json,
    // which take effect once it is mounted.
    test::ContentDir app, bundle;
    app.write("scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
    app.write("prefabs/p.json", R"({"objects": [{"name": "Shipped"}]})");
    bundle.write("scenes/3.json", R"({"objects": [{"prefab": "prefabs/p.json"}]})");
    bundle.write("prefabs/p.json", R"({"objects": [{"name": "FromBundle"}]})");
    engine::World world;
    engine::ClassRegistry registry;
    engine::SceneLoader loader{world, registry, app.mounts()};
    engine::SceneManager scenes{world, loader, {"Menu", "3"}};
    const std::string missing =
        "scene '3': scenes/3.json: in no content mount (content folder " + app.path().string() + ")";

    std::string error;
    EXPECT_FALSE(scenes.loadable("3", error));
    EXPECT_EQ(error, missing);
    error.clear();
    EXPECT_FALSE(scenes.load_now("3", error));
    EXPECT_EQ(error, missing);
    ASSERT_TRUE(scenes.load_now("Menu", error)) << error;
    // A background load that fails also ends with done set, so a caller has to look at error as
    // well.
    auto progress = scenes.load_async("3");
    for (int i = 0; i < 3; ++i) world.step(1.0f / 60);
    EXPECT_TRUE(progress->done);
    EXPECT_EQ(progress->error, missing);
    EXPECT_EQ(scenes.active_name(), "Menu");
    // Reads the app's prefab before the bundle is mounted, so the checks further down show that an
    // earlier read does not win over the front mount.
    ASSERT_NE(loader.instantiate("prefabs/p.json", nullptr, error), nullptr) << error;
    EXPECT_NE(world.find("Shipped"), nullptr);

    const auto source = std::make_shared<engine::FolderSource>(bundle.path());
    app.mounts().mount_front(source);
    EXPECT_TRUE(scenes.loadable("3", error)) << error;
    ASSERT_TRUE(scenes.load_now("3", error)) << error;
    EXPECT_NE(world.find("FromBundle"), nullptr);
    // The earlier Shipped went with the Menu scene, and scene 3 did not bring in another.
    EXPECT_EQ(world.find("Shipped"), nullptr);

    ASSERT_TRUE(app.mounts().unmount(source.get()));
    EXPECT_FALSE(scenes.loadable("3", error));
}

}  // namespace
