// The renderer on a real GLES 3.0 context: lighting, sky, fog, decals, cameras.

#include "engine/gl/program.h"
#include "engine/render/decal.h"

#include "tests/engine/render/render_fixture.h"

#include <set>
#include <thread>

namespace engine {
namespace {

using render_test::colour_distance;
using render_test::rgb_at;

class Renderer3D : public render_test::RenderFixture {
protected:
    // A plain grey road 20 m wide ahead, the camera 3 m above it looking down at 35 degrees.
    MeshRenderer& road_from_above() {
        camera_object->transform().local_position = {0, 3, 0};
        camera_object->transform().local_rotation = from_euler({35, 0, 0});
        auto& road = world.create("Road").add_component<MeshRenderer>();
        road.shape = MeshShape::quad;
        road.size = {20, 0, 100};
        road.color = {0.3f, 0.3f, 0.3f, 1};
        road.transform().local_position = {0, 0, 40};
        return road;
    }
};

TEST_F(Renderer3D, ABoxInFrontOfTheCameraShowsItsLitColourWithSkyAround) {
    box({0, 0, 5}, {1, 1, 1}, {0.8f, 0.3f, 0.1f, 1});
    const Pixels p = draw();
    // Facing the sun: albedo × (ambient 0.2 + sun 0.8) = the albedo itself.
    EXPECT_LT(colour_distance(rgb_at(p, width / 2, height / 2), {0.8f, 0.3f, 0.1f, 1}), 0.03f);
    // The edges see the sky: between its horizon and top colours, nothing of the box.
    for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {2, height / 2}, {width - 3, height / 2}}) {
        const auto c = rgb_at(p, x, y);
        EXPECT_GT(colour_distance(c, {0.8f, 0.3f, 0.1f, 1}), 0.4f) << x << ", " << y;
        EXPECT_GT(c[2], c[0]) << "blue sky at " << x << ", " << y;
        EXPECT_LT(std::min(colour_distance(c, env->sky_top), colour_distance(c, env->sky_horizon)), 0.35f);
    }
    EXPECT_GE(renderer->stats().draw_calls, 2);  // the box and the sky
    EXPECT_EQ(renderer->stats().triangles, 12 + 1);
}

TEST_F(Renderer3D, FogTurnsAFarBoxCloserToTheFogColourThanANearOne) {
    env->fog_start = 20;
    env->fog_end = 400;
    env->fog_color = {0.9f, 0.9f, 0.9f, 1};
    const Color grey{0.2f, 0.25f, 0.2f, 1};
    box({-1.5f, 0, 10}, {2, 2, 2}, grey);       // near, left of the middle
    box({60, 0, 300}, {60, 60, 2}, grey);       // far, right of the middle, same size on screen
    const Pixels p = draw();
    const auto near_c = rgb_at(p, width / 2 - 10, height / 2);
    const auto far_c = rgb_at(p, width / 2 + 11, height / 2);
    EXPECT_LT(colour_distance(near_c, grey), 0.05f);
    EXPECT_LT(colour_distance(far_c, env->fog_color), colour_distance(near_c, env->fog_color) - 0.3f);
    EXPECT_GT(colour_distance(far_c, env->fog_color), 0.05f);  // not all gone at 300 m of 400
}

TEST_F(Renderer3D, ADecalShowsOnTheRoadButNotThroughACarStandingOnIt) {
    // Looking down the road from above; a red patch on it, a blue car over its left half.
    road_from_above();
    auto& paint = world.create("Paint").add_component<Decal>();
    paint.pattern = SurfacePattern::none;
    paint.color = {1, 0, 0, 1};
    paint.size = {4, 4};
    paint.transform().local_position = {0, 0, 6};
    auto& car = box({-1.5f, 0.95f, 6}, {3, 1.5f, 1}, {0, 0, 1, 1});  // on wheels: 0.2 m clear of the road
    env->sun_direction = {0, 1, -0.5f};

    car.game_object().set_active(false);
    const Pixels decal_only = draw();
    car.game_object().set_active(true);
    paint.set_enabled(false);
    const Pixels car_only = draw();
    paint.set_enabled(true);
    const Pixels both = draw();

    int hidden = 0, shown = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool red = rgb_at(decal_only, x, y)[0] > 0.5f && rgb_at(decal_only, x, y)[1] < 0.2f;
            const bool car_pixel = rgb_at(car_only, x, y)[2] > 0.3f && rgb_at(car_only, x, y)[0] < 0.1f;
            if (car_pixel) {
                // The car looks the same with the decal under it.
                EXPECT_LT(colour_distance(rgb_at(both, x, y), {rgb_at(car_only, x, y)[0], rgb_at(car_only, x, y)[1],
                                                               rgb_at(car_only, x, y)[2], 1}),
                          0.01f)
                    << x << ", " << y;
                hidden += red;
            } else if (red) {
                EXPECT_GT(rgb_at(both, x, y)[0], 0.5f) << x << ", " << y;
                ++shown;
            }
        }
    EXPECT_GT(hidden, 20);  // the car stands in front of part of the patch
    EXPECT_GT(shown, 20);
    // Beside the patch the road is its own grey.
    EXPECT_LT(std::abs(rgb_at(both, 2, height - 2)[0] - rgb_at(both, 2, height - 2)[2]), 0.02f);
}

TEST_F(Renderer3D, DrawsThroughTheMainCameraElseTheFirstEnabledOneAndNothingWithoutACamera) {
    box({0, 0, 5}, {1, 1, 1}, {1, 1, 0, 1}).emission = 1;
    // A second camera looking the other way, tagged main: it wins, and sees only sky.
    GameObject& other = world.create("MainCamera");
    other.set_tag(std::string(Camera::main_tag));
    other.transform().local_rotation = from_euler({0, 180, 0});
    other.add_component<Camera>();
    EXPECT_GT(colour_distance(rgb_at(draw(), width / 2, height / 2), {1, 1, 0, 1}), 0.3f);
    other.set_active(false);
    EXPECT_LT(colour_distance(rgb_at(draw(), width / 2, height / 2), {1, 1, 0, 1}), 0.02f);
    camera->set_enabled(false);
    target->bind();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->draw(world, width, height);
    EXPECT_EQ(renderer->stats().draw_calls, 0);
    const Pixels p = target->read_pixels();
    RenderTarget::unbind();
    EXPECT_LT(colour_distance(rgb_at(p, width / 2, height / 2), {0, 1, 0, 1}), 0.01f);
}

TEST_F(Renderer3D, RepeatedMeshesDrawEveryCopyInOneCall) {
    auto& posts = box({-6, 0, 10}, {0.5f, 1, 0.5f}, {1, 1, 1, 1});
    posts.emission = 1;
    posts.repeat = 4;
    posts.repeat_step = {4, 0, 0};
    const Pixels p = draw();
    EXPECT_EQ(renderer->stats().draw_calls, 2);
    EXPECT_EQ(renderer->stats().triangles, 4 * 12 + 1);
    // Four white posts across the middle row: count the runs of white.
    int runs = 0;
    bool in_run = false;
    for (int x = 0; x < width; ++x) {
        const bool white = rgb_at(p, x, height / 2)[0] > 0.95f && rgb_at(p, x, height / 2)[2] > 0.95f;
        if (white && !in_run) ++runs;
        in_run = white;
    }
    EXPECT_EQ(runs, 4);
}

// A row that starts behind the camera and runs into the fog: only the copies in view are
// drawn, and each stands where it would: the picture is that of the row's part ahead alone.
TEST_F(Renderer3D, ARowDrawsOnlyItsCopiesInViewEachInItsPlace) {
    env->fog_start = 40;
    env->fog_end = 60;
    auto& posts = box({-6, 0, -100}, {0.5f, 1, 0.5f}, {1, 1, 1, 1});
    posts.emission = 1;
    posts.repeat = 60;
    posts.repeat_step = {0, 0, 4};  // z from -100 to 136
    const Pixels whole = draw();
    const int drawn = renderer->stats().triangles;
    EXPECT_LT(drawn, 25 * 12);  // at most the posts from z = 0 to the fog's end
    posts.repeat = 35;          // the copies from z = 0 on
    posts.transform().local_position = {-6, 0, 0};
    const Pixels ahead = draw();
    EXPECT_EQ(renderer->stats().triangles, drawn);
    EXPECT_EQ(whole.rgba, ahead.rgba);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The window's own framebuffer, as the game loop draws: the scene lands there too, with and
// without post effects.
TEST_F(Renderer3D, DrawsIntoTheWindowsFramebuffer) {
    box({0, 0, 5}, {1, 1, 1}, {0.8f, 0.3f, 0.1f, 1});
    window->clear({0, 0, 0, 1});
    renderer->draw(world, window->width(), window->height());
    const Pixels p = window->read_pixels(window->width(), window->height());
    EXPECT_LT(colour_distance(rgb_at(p, p.width / 2, p.height / 2), {0.8f, 0.3f, 0.1f, 1}), 0.03f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The surface shader's noise texture drawn on a context that shares the renderer's objects, on
// another thread (as the window has it drawn while the renderer compiles), gives the road the
// same pixels as the renderer's own.
TEST_F(Renderer3D, ANoiseTextureDrawnOnAnotherThreadGivesTheRoadTheSameGrain) {
    road_from_above().pattern = SurfacePattern::road;
    const Pixels own = draw();
    std::set<int> shades;  // the grain shows: many shades of grey on the road before the car
    for (int y = height * 3 / 4; y < height; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x) shades.insert(own.at(x, y)[0]);
    EXPECT_GT(shades.size(), 8u);

    std::string error;
    auto shared = window->share_context(error);
    ASSERT_TRUE(shared) << error;
    unsigned noise = 0;
    std::thread([&] {
        if (!shared->make_current(error)) return;
        noise = Renderer::make_noise_texture(error);
        shared->release();
    }).join();
    ASSERT_NE(noise, 0u) << error;
    renderer = Renderer::create(error, false);
    ASSERT_TRUE(renderer) << error;
    renderer->set_noise_texture(noise);
    const Pixels theirs = draw();
    EXPECT_EQ(own.rgba, theirs.rgba);
}

// When objects arrive, the kinds of surface among them whose programs are not linked yet (in
// view or not, active or not) can be linked ahead: a camera that turns to them later links
// nothing. A kind first met after the compiler was let go still draws as it does from a
// renderer that never let it go.
TEST_F(Renderer3D, SurfacesThatArriveCanHaveTheirProgramsLinkedBeforeAnyIsInView) {
    box({0, 0, 5}, {1, 1, 1}, {0.8f, 0.3f, 0.1f, 1});  // in view, plain: linked at start
    box({0, 0, -10}, {4, 8, 4}, {0.5f, 0.5f, 0.5f, 1}).pattern = SurfacePattern::windows;  // behind the camera
    auto& hidden = box({3, 0, 5}, {1, 1, 1}, {0.2f, 0.6f, 0.2f, 1});
    hidden.pattern = SurfacePattern::bands;
    hidden.gloss = 0.5f;
    hidden.game_object().set_active(false);
    auto& flag = world.create("Flag").add_component<Decal>();
    flag.pattern = SurfacePattern::checker;
    flag.size = {2, 2};
    flag.transform().local_position = {0, -1, -6};

    const Pixels first = draw();
    EXPECT_EQ(renderer->link_ahead(), 3) << "the windows, the glossy bands and the checkered decal";
    EXPECT_EQ(renderer->link_ahead(), 0) << "linked already";
    EXPECT_EQ(draw().rgba, first.rgba);
    box({0, 0, -20}, {1, 1, 1}, {1, 1, 1, 1}).pattern = SurfacePattern::windows;
    draw();
    EXPECT_EQ(renderer->link_ahead(), 0) << "a kind already linked";

    (void)gl::release_compiler();
    EXPECT_FALSE(gl::release_compiler()) << "nothing linked since";
    hidden.game_object().set_active(true);
    const Pixels without = draw();
    auto& late = box({-2, 0, 5}, {1, 1, 1}, {0.9f, 0.9f, 0.2f, 1});
    late.pattern = SurfacePattern::stripe;
    late.variation = 1;
    const Pixels drawn = draw();
    EXPECT_NE(drawn.rgba, without.rgba) << "the late box shows";
    EXPECT_TRUE(gl::release_compiler()) << "its program was linked";
    std::string error;
    auto fresh = Renderer::create(error);
    ASSERT_TRUE(fresh) << error;
    target->bind();
    fresh->draw(world, width, height);
    const Pixels cold = target->read_pixels();
    RenderTarget::unbind();
    EXPECT_EQ(drawn.rgba, cold.rgba);
}

}  // namespace
}  // namespace engine
