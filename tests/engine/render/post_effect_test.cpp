// Post effects after the 3D pass, asked for through engine::PostEffect.

#include "engine/particles/particle_system.h"
#include "engine/render/decal.h"
#include "engine/render/post_effect.h"

#include "tests/engine/render/render_fixture.h"

#include <cstdlib>

namespace engine {
namespace {

using render_test::colour_distance;
using render_test::rgb_at;

class Blur : public PostEffect {
public:
    PostEffectKind kind = PostEffectKind::motion_blur;
    float amount = 0;
    PostEffectRequest post_effect() const override { return {kind, amount}; }
};

class PostEffects : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        subject = &box({0, 0, 5}, {3, 3, 1}, {1, 0, 0, 1});
        subject->emission = 1;
        blur = &camera_object->add_component<Blur>();
    }
    MeshRenderer* subject = nullptr;
    Blur* blur = nullptr;
};

TEST_F(PostEffects, MotionBlurAtZeroLeavesTheFrameAsItWasAndAboveZeroMixesThePreviousFrame) {
    blur->set_enabled(false);
    step_and_draw();
    subject->color = {0, 0, 1, 1};
    const Pixels plain = step_and_draw();
    const int plain_calls = renderer->stats().draw_calls;

    blur->set_enabled(true);  // at 0: the same picture, no extra pass
    subject->color = {1, 0, 0, 1};
    step_and_draw();
    subject->color = {0, 0, 1, 1};
    const Pixels zero = step_and_draw();
    EXPECT_EQ(zero.rgba, plain.rgba);
    EXPECT_EQ(renderer->stats().draw_calls, plain_calls);

    blur->amount = 0.5f;
    subject->color = {1, 0, 0, 1};
    const Pixels first = step_and_draw();  // no history yet: the frame as it is
    EXPECT_LT(colour_distance(rgb_at(first, width / 2, height / 2), {1, 0, 0, 1}), 0.02f);
    subject->color = {0, 0, 1, 1};
    const Pixels mixed = step_and_draw();
    EXPECT_LT(colour_distance(rgb_at(mixed, width / 2, height / 2), {0.5f, 0, 0.5f, 1}), 0.03f);
    EXPECT_GT(renderer->stats().draw_calls, plain_calls);
}

TEST_F(PostEffects, AFrameDrawnAgainAtAnotherSizeBlendsNoPastAndLeavesTheHistoryOfTheFrames) {
    blur->amount = 0.5f;
    step_and_draw();  // red
    subject->color = {0, 0, 1, 1};
    step_and_draw();  // half red, half blue
    // The same frame again, larger (a screenshot): its scene into a texture, then its effects
    // from there, the lower half first and then the upper (as a large picture is drawn, a
    // band at a time): the frame as it is.
    std::string error;
    const int w = width * 2, h = height * 2;
    auto scene = RenderTarget::create(w, h, {.depth = true, .texture = true}, error);
    ASSERT_TRUE(scene) << error;
    auto big = RenderTarget::create(w, h, {.depth = false, .texture = false}, error);
    ASSERT_TRUE(big) << error;
    const SceneFrame frame = renderer->gather(world, w, h);
    ASSERT_GT(frame.amounts.motion_blur, 0);
    scene->bind();
    renderer->submit_scene(frame, w, h);
    for (int top : {h / 2, 0}) {
        big->bind_rows(top, h / 2);
        renderer->submit_post(frame, scene->texture(), w, h);
    }
    RenderTarget::end_rows();
    const Pixels again = big->read_pixels();
    for (int y : {h / 2 - 1, h / 2})  // one in each band
        EXPECT_LT(colour_distance(rgb_at(again, width, y), {0, 0, 1, 1}), 0.02f) << "row " << y;
    // The next frame still blends the frames before it.
    subject->color = {1, 0, 0, 1};
    const Pixels next = step_and_draw();
    EXPECT_LT(colour_distance(rgb_at(next, width / 2, height / 2), {0.75f, 0, 0.25f, 1}), 0.03f);
}

TEST_F(PostEffects, TheFirstFrameOfMotionBlurIsTheFrameAsItsOtherEffectsLeaveIt) {
    blur->kind = PostEffectKind::radial_blur;
    blur->amount = 0.3f;
    const Pixels radial_only = step_and_draw();
    auto& motion = camera_object->add_component<Blur>();
    motion.amount = 0.5f;
    const Pixels both = step_and_draw();  // no history yet
    int apart = 0;
    for (std::size_t i = 0; i < both.rgba.size(); ++i) apart += std::abs(int(both.rgba[i]) - int(radial_only.rgba[i])) > 2;
    EXPECT_EQ(apart, 0);
}

TEST_F(PostEffects, RadialBlurSmearsEdgesTowardsTheCentreAndLeavesTheMiddle) {
    const Pixels sharp = step_and_draw();
    blur->kind = PostEffectKind::radial_blur;
    blur->amount = 0.3f;
    const Pixels smeared = step_and_draw();
    EXPECT_LT(colour_distance(rgb_at(smeared, width / 2, height / 2), {1, 0, 0, 1}), 0.03f);
    // Just outside the box's left edge: sky before, red pulled in from nearer the middle after.
    int changed = 0;
    for (int x = 0; x < width / 2; ++x)
        if (colour_distance(rgb_at(sharp, x, height / 2), {1, 0, 0, 1}) > 0.5f &&
            rgb_at(smeared, x, height / 2)[0] > rgb_at(sharp, x, height / 2)[0] + 0.1f)
            ++changed;
    EXPECT_GT(changed, 1);
}

// Outside a box around the centre the picture is drawn without the scene's own share (every
// smear there is long): the same picture, to the byte, as one pass over all of it gives (the
// frame drawn again through submit_post, which takes that one pass).
TEST_F(PostEffects, ARadialBlurDrawnApartWhereTheSmearIsLongIsThePictureOfOnePass) {
    blur->kind = PostEffectKind::radial_blur;
    for (float amount : {0.3f, 0.15f, 0.06f}) {  // a box of some 30, 55 and all of 96 x 64 pixels
        blur->amount = amount;
        const Pixels live = step_and_draw();
        std::string error;
        auto scene = RenderTarget::create(width, height, {.depth = true, .texture = true}, error);
        ASSERT_TRUE(scene) << error;
        auto again = RenderTarget::create(width, height, {.depth = false, .texture = false}, error);
        ASSERT_TRUE(again) << error;
        const SceneFrame frame = renderer->gather(world, width, height);
        scene->bind();
        renderer->submit_scene(frame, width, height);
        again->bind();
        renderer->submit_post(frame, scene->texture(), width, height);
        const Pixels one_pass = again->read_pixels();
        ASSERT_EQ(live.rgba.size(), one_pass.rgba.size());
        std::size_t apart = 0;
        for (std::size_t i = 0; i < live.rgba.size(); ++i) apart += live.rgba[i] != one_pass.rgba[i];
        EXPECT_EQ(apart, 0u) << "radial blur " << amount;
        RenderTarget::unbind();
    }
}

// One still particle: emitted at once, not moving, not fading, living long.
ParticleSystem& still_particle(World& world, Vec3 at, float size, Color colour, bool additive) {
    GameObject& o = world.create(additive ? "Spark" : "Smoke");
    o.transform().local_position = at;
    auto& s = o.add_component<ParticleSystem>();
    s.emission_rate = 0;
    s.burst_count = 1;
    s.speed = s.speed_spread = 0;
    s.lifetime = 100;
    s.lifetime_spread = 0;
    s.start_size = s.end_size = size;
    s.color_start = s.color_end = colour;
    s.additive = additive;
    return s;
}

// Smoke filling the view goes into the half-resolution layer once post effects are on (the
// scene is then in a framebuffer whose depth the layer copies): it looks as it did drawn
// straight over the scene, and a spark of a later system still goes over it, not under it.
TEST_F(PostEffects, ParticlesFillingTheViewLookTheSameInTheHalfResolutionLayer) {
    still_particle(world, {0, 0, 2}, 3, {0.9f, 0.9f, 0.9f, 0.5f}, false);
    still_particle(world, {0, 0, 4}, 0.4f, {0.2f, 0.8f, 0.2f, 1}, true);
    blur->set_enabled(false);
    step_and_draw();
    const Pixels plain = step_and_draw();
    const int plain_calls = renderer->stats().draw_calls;
    blur->set_enabled(true);
    blur->amount = 0.5f;  // a still scene: the motion blur's past is this frame
    const Pixels layered = step_and_draw();
    // The post pass and its copy out, the layer's two draws.
    EXPECT_EQ(renderer->stats().draw_calls, plain_calls + 2 + 2);
    for (auto [x, y] : {std::pair{width / 2, height / 2}, std::pair{width / 2 + 6, height / 2},
                        std::pair{8, height / 2}, std::pair{width / 2, 8}}) {
        const auto a = rgb_at(plain, x, y), b = rgb_at(layered, x, y);
        EXPECT_LT(colour_distance(a, {b[0], b[1], b[2], 1}), 0.02f) << x << ", " << y;
    }
    // The spark adds its green over the smoke in the middle.
    EXPECT_GT(rgb_at(layered, width / 2, height / 2)[1], rgb_at(layered, width / 2 + 10, height / 2)[1] + 0.3f);
}

// Smoke left behind, large but wholly off the screen, draws nothing: the frame is the one
// without it, and no half-resolution layer is made for it.
TEST_F(PostEffects, ALargeSpriteOffTheScreenMakesNoLayer) {
    blur->kind = PostEffectKind::radial_blur;
    blur->amount = 0.3f;
    const Pixels without = step_and_draw();
    const int calls = renderer->stats().draw_calls;
    still_particle(world, {10, 0, 2}, 3, {0.9f, 0.9f, 0.9f, 0.5f}, false);  // beside the view
    const Pixels with = step_and_draw();
    EXPECT_EQ(with.rgba, without.rgba);
    EXPECT_EQ(renderer->stats().draw_calls, calls);
}

// While no post effects are on, the renderer readies them a step a frame, with the surfaces
// linked ahead (out of view: a building's windows, see-through bands, a checkered decal); those
// frames, and the first ones with effects (particles in the half-resolution layer and not,
// covering and adding light), look as they do from a renderer that readied nothing.
TEST_F(PostEffects, EffectsReadiedWhileOffChangeNoPictureBeforeOrAfterTheyStart) {
    still_particle(world, {0, 0, 2}, 3, {0.9f, 0.9f, 0.9f, 0.5f}, false);
    still_particle(world, {0.5f, 0, 4}, 0.4f, {0.2f, 0.8f, 0.2f, 1}, true);
    box({0, 0, -10}, {4, 8, 4}, {0.5f, 0.5f, 0.5f, 1}).pattern = SurfacePattern::windows;
    box({3, 0, -10}, {2, 2, 2}, {0.2f, 0.6f, 0.9f, 0.5f}).pattern = SurfacePattern::bands;
    auto& flag = world.create("Flag").add_component<Decal>();
    flag.pattern = SurfacePattern::checker;
    flag.size = {2, 2};
    flag.transform().local_position = {0, -1, -6};
    auto& radial = camera_object->add_component<Blur>();
    radial.kind = PostEffectKind::radial_blur;
    subject->color = {0, 0, 1, 1};
    const Pixels blue = step_and_draw();
    EXPECT_EQ(renderer->link_ahead(), 3);
    subject->color = {1, 0, 0, 1};
    const Pixels red = step_and_draw();  // the first frame to ready something
    for (int frame = 0; frame < 30; ++frame) {  // a picture that changes: each frame drawn whole
        subject->color = frame % 2 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1};
        EXPECT_EQ(step_and_draw().rgba, (frame % 2 ? red : blue).rgba) << "frame " << frame;
    }

    std::string error;
    auto fresh = Renderer::create(error);
    ASSERT_TRUE(fresh) << error;
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 0) radial.amount = 0.05f;  // the first frame: radial blur alone
        if (frame == 1) blur->amount = 0.5f;    // then motion blur, with no past, then with it
        if (frame == 3) radial.amount = 0;      // and motion blur alone
        subject->color = frame % 2 ? Color{0, 0, 1, 1} : Color{1, 0, 0, 1};
        const Pixels readied = step_and_draw();
        target->bind();
        fresh->draw(world, width, height);
        const Pixels cold = target->read_pixels();
        RenderTarget::unbind();
        EXPECT_EQ(readied.rgba, cold.rgba) << "frame " << frame;
        EXPECT_NE(readied.rgba, (frame % 2 ? blue : red).rgba) << "frame " << frame;
    }
}

}  // namespace
}  // namespace engine
