// "@Class.field" names the first live component of the class. The runner keeps what it found,
// so the kept one must give way as soon as it is gone or inactive.

#include "app/automation/naming.h"
#include "app/runtime.h"
#include "engine/camera/camera.h"

#include "tests/support/content_dir.h"

#include <gtest/gtest.h>

namespace app {
namespace {

class LiveComponentNames : public testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.data_dir = data.path() / "data";
        std::string error;
        rt = Runtime::start(options, error);
        ASSERT_TRUE(rt) << error;
    }
    engine::GameObject& camera(const char* name, float fov) {
        engine::GameObject& o = rt->world.create(name);
        o.add_component<engine::Camera>().field_of_view = fov;
        return o;
    }
    std::string fov() {
        std::string error;
        const auto v = read_value(*rt, "@Camera.field_of_view", error);
        return v ? value_text(*v) : error;
    }
    test::ContentDir data;
    std::unique_ptr<Runtime> rt;
};

TEST_F(LiveComponentNames, FollowTheFirstLiveComponentAsOthersComeAndGo) {
    EXPECT_EQ(fov(), "no live Camera");
    engine::GameObject& first = camera("First", 10.5f);
    engine::GameObject& second = camera("Second", 20.5f);
    EXPECT_EQ(fov(), "10.5");
    first.set_active(false);
    EXPECT_EQ(fov(), "20.5");
    first.set_active(true);  // the active one found stays named while it stays active
    EXPECT_EQ(fov(), "20.5");
    second.get_component<engine::Camera>()->set_enabled(false);
    EXPECT_EQ(fov(), "10.5");
    rt->world.destroy(first);
    rt->world.step(1.0f / 60);
    EXPECT_EQ(fov(), "20.5");  // only an inactive one is left: it is named
    second.get_component<engine::Camera>()->set_enabled(true);
    camera("Third", 30.5f);
    EXPECT_EQ(fov(), "20.5");
    rt->world.destroy(second);
    rt->world.step(1.0f / 60);
    EXPECT_EQ(fov(), "30.5");
}

}  // namespace
}  // namespace app
