#pragma once
// A world with a camera at the origin looking along +z, drawn by a real Renderer into an
// offscreen target on a GLES 3.0 context (skipped without one).

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/render/environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

#include "engine/platform/png.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace render_test {

inline std::array<float, 3> rgb_at(const engine::Pixels& p, int x, int y) {
    const std::uint8_t* px = p.at(x, y);
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
}

inline float colour_distance(std::array<float, 3> a, engine::Color b) {
    return std::sqrt((a[0] - b.r) * (a[0] - b.r) + (a[1] - b.g) * (a[1] - b.g) + (a[2] - b.b) * (a[2] - b.b));
}

class RenderFixture : public testing::Test {
protected:
    static constexpr int width = 96, height = 64;

    void SetUp() override {
        engine::ScreenSettings screen;
        screen.width = 32;
        screen.height = 32;
        std::string why;
        window = test_support::open_gl_window(screen, why);
        if (!window) GTEST_SKIP() << "no GLES 3.0 context: " << why;
        std::string error;
        renderer = engine::Renderer::create(error);
        ASSERT_TRUE(renderer) << error;
        target = engine::RenderTarget::create(width, height, error);
        ASSERT_TRUE(target) << error;
        camera_object = &world.create("Camera");
        camera = &camera_object->add_component<engine::Camera>();
        camera->field_of_view = 60;
        env = &world.create("Environment").add_component<engine::Environment>();
        // Sun straight from behind the camera: a face towards the camera gets it all.
        env->sun_direction = {0, 0, -1};
        env->sun_color = {0.8f, 0.8f, 0.8f, 1};
        env->ambient_sky = env->ambient_ground = {0.2f, 0.2f, 0.2f, 1};
        env->fog_start = 900;
        env->fog_end = 1000;
    }

    engine::MeshRenderer& box(engine::Vec3 at, engine::Vec3 size, engine::Color colour) {
        auto& m = world.create("Box").add_component<engine::MeshRenderer>();
        m.transform().local_position = at;
        m.size = size;
        m.color = colour;
        return m;
    }

    engine::Pixels draw() {
        target->bind();
        renderer->draw(world, width, height);
        engine::Pixels p = target->read_pixels();
        engine::RenderTarget::unbind();
        // DRAGRACE_RENDER_SHOTS=folder keeps each drawn picture, to look at.
        if (const char* dir = std::getenv("DRAGRACE_RENDER_SHOTS")) {
            std::string error;
            const auto* info = testing::UnitTest::GetInstance()->current_test_info();
            (void)engine::write_png(std::string(dir) + "/" + info->name() + "_" + std::to_string(shots_++) + ".png", p, error);
        }
        return p;
    }
    int shots_ = 0;
    // Steps the world one frame (particles and post effects see a new frame), then draws.
    engine::Pixels step_and_draw() {
        world.step(1.0f / 60);
        return draw();
    }

    engine::World world;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::RenderTarget> target;
    engine::GameObject* camera_object = nullptr;
    engine::Camera* camera = nullptr;
    engine::Environment* env = nullptr;
};

}  // namespace render_test
