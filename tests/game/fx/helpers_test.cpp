/*
 * Checks small timed and switching components: a shaker, fades, moves between points, delayed
 * switches and adapters to animations. The Helpers fixture supplies one world, and frames() drives
 * it in fixed steps, so a deadline can be worked out as frames times seconds. The steps are mostly
 * 1/8 or 1/4 s, which add up without rounding, so a test can look one frame before a deadline and
 * again on it. Components that act on being enabled are set up on an inactive object, which is
 * then switched on.
 */
#include "game/fx/anim_adapters.h"
#include "game/fx/fade.h"
#include "game/fx/lerp_position.h"
#include "game/fx/random_lerp.h"
#include "game/fx/timed_switches.h"
#include "game/fx/ui_shaker.h"

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "vehicle/camera/camera_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vec3;

class Helpers : public ::testing::Test {
protected:
    void frames(int n, float seconds) {
        for (int i = 0; i < n; ++i) world.step(seconds);
    }
    engine::World world;
};

TEST(WrapAngle, KeepsTheSignAndFoldsAbove180) {
    struct Case {
        Vec3 in, out;
    };
    // Whole turns are dropped with the sign kept, then a result above 180 loses 360. So 540 gives
    // 180 and stays, 181 gives -179 and -540 gives -180. -190 is left alone, although 170 is the
    // same direction.
    const std::vector<Case> cases = {
        {{350, 180, -190}, {-10, 180, -190}},
        {{270, 540, -200}, {-90, 180, -200}},
        {{720, -540, 181}, {0, -180, -179}},
        {{0, 360.5f, -360}, {0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 got = game::LerpPosition::WrapAngle(c.in);
        EXPECT_NEAR(got.x, c.out.x, 1e-3f) << c.in.x;
        EXPECT_NEAR(got.y, c.out.y, 1e-3f) << c.in.y;
        EXPECT_NEAR(got.z, c.out.z, 1e-3f) << c.in.z;
    }
}

// Strength 2 runs the default amplitude of 3 down at 1 a second: still shaking just
// before 3 s, at rest from then on.
TEST_F(Helpers, UiShakerSettlesAtItsRestPosition) {
    engine::seed_default_random(11);
    engine::GameObject& badge = world.create("Badge");
    badge.add_component<engine::RectTransform>();
    auto& shaker = badge.add_component<game::UI_Shaker>();
    shaker.shakeStrength = 2;
    shaker.originalPosition = {5, 7, 0};
    constexpr float frame = 0.125f;
    for (int k = 1; k < 24; ++k) {
        world.step(frame);
        // The first frame shakes with the full 3 and the decrease shows from the second on, so
        // frame 23 still has 3 - 22 * 0.125 = 0.25.
        const float amplitude = 3 - (k - 1) * frame;  // the amplitude this frame's offset used
        const float offset = engine::length(badge.transform().local_position - shaker.originalPosition);
        EXPECT_GT(offset, 0) << "frame " << k;
        EXPECT_LE(offset, amplitude + 1e-5f) << "frame " << k;
    }
    world.step(frame);  // 3 s
    EXPECT_EQ(shaker.shake, 0);
    EXPECT_EQ(badge.transform().local_position, shaker.originalPosition);
    world.step(frame);
    EXPECT_EQ(badge.transform().local_position, shaker.originalPosition);
}

TEST_F(Helpers, DestroyMeGoesAfterOneRealSecondEvenWhilePaused) {
    // The Ref turns false once the object is destroyed, where a plain reference would dangle.
    engine::Ref<engine::GameObject> popup = &world.create("Popup");
    popup->add_component<game::DestroyMe>();
    world.time().scale = 0;
    frames(1, 0.25f);  // starts here
    // The wait begins inside the first frame, whose own quarter second does not count. Three more
    // frames make 0.75 s and the fourth completes the second.
    frames(3, 0.25f);
    EXPECT_TRUE(popup);
    frames(1, 0.25f);
    EXPECT_FALSE(popup);
}

TEST_F(Helpers, AutoObjectSetsItsObjectAfterItsTime) {
    struct Case {
        bool active, deactivate, deactivate_this;
        bool object_after, self_after;
    };
    // The object ends active if Active or DeActivate is set, and inactive if neither is.
    // Deactivate_This concerns the timer's own object.
    const std::vector<Case> cases = {
        {true, false, false, true, true},
        {false, true, false, true, true},  // DeActivate alone activates
        {false, false, false, false, true},
        {true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << c.deactivate << c.deactivate_this);
        engine::GameObject& target = world.create("Target");
        // The target starts in the opposite state, so that the switch can be seen in each case.
        target.set_active(!c.object_after);
        engine::GameObject& self = world.create("Timer");
        self.set_active(false);
        auto& timer = self.add_component<game::AutoObject>();
        timer.Time = 1;
        timer.Object = &target;
        timer.Active = c.active;
        timer.DeActivate = c.deactivate;
        timer.Deactivate_This = c.deactivate_this;
        self.set_active(true);
        // This timer starts at activation, ahead of the first frame, so four frames complete its
        // second, not five as with DestroyMe.
        frames(3, 0.25f);
        EXPECT_EQ(target.active_self(), !c.object_after);
        frames(1, 0.25f);
        EXPECT_EQ(target.active_self(), c.object_after);
        EXPECT_EQ(self.active_self(), c.self_after);
    }
}

TEST_F(Helpers, FadeImageFadesOutFromFullAfterAHalfFadeIn) {
    engine::GameObject& screen = world.create("Fader");
    auto& image = screen.add_component<engine::Image>();
    image.color = {0.2f, 0.4f, 0.6f, 0};
    auto& fade = screen.add_component<game::FadeImage>();
    fade.fadeIn();
    frames(2, 0.125f);
    EXPECT_FLOAT_EQ(image.color.a, 0.5f);
    // Half the alpha came in 0.25 s, so a whole fade lasts 0.5 s. fadeOut does not go on from 0.5
    // but starts again at 1, which is why one frame later the alpha is 0.75.
    fade.fadeOut();
    frames(1, 0.125f);
    EXPECT_FLOAT_EQ(image.color.a, 0.75f);
    frames(3, 0.125f);
    EXPECT_FLOAT_EQ(image.color.a, 0);
    EXPECT_FALSE(fade.isLerping);
    EXPECT_FLOAT_EQ(image.color.r, 0.2f);
    EXPECT_FLOAT_EQ(image.color.b, 0.6f);
}

// Each step ends on its random point and the next one starts from there.
TEST_F(Helpers, RandomLerpWandersFromPointToPointInsideItsBox) {
    engine::seed_default_random(5);
    engine::GameObject& cam = world.create("Cam");
    // The camera starts outside the box, so the limits below are checked on the targets and not on
    // the starting points.
    cam.transform().local_position = {1, 1, 1};
    auto& lerp = cam.add_component<game::RandomLerp>();
    lerp.startLerp();
    EXPECT_EQ(lerp.initialPosition, (Vec3{1, 1, 1}));
    for (int step = 0; step < 20; ++step) {
        // Both points are copied now because the step's last frame overwrites them: the old target
        // becomes the new start and another target is drawn.
        const Vec3 from = lerp.initialPosition, to = lerp.finalPosition;
        EXPECT_GE(to.x, -0.2f);
        EXPECT_LE(to.x, 0.2f);
        EXPECT_GE(to.y, -0.1f);
        EXPECT_LE(to.y, 0.7f);
        EXPECT_GE(to.z, -0.5f);
        EXPECT_LE(to.z, 0.5f);
        // A step lasts 20 * 0.125 = 2.5 s, so ten frames reach the halfway point.
        frames(10, 0.125f);
        const Vec3 half = engine::lerp(from, to, 0.5f);
        EXPECT_NEAR(engine::distance(cam.transform().local_position, half), 0, 1e-5f);
        frames(10, 0.125f);
        EXPECT_NEAR(engine::distance(lerp.initialPosition, to), 0, 1e-6f);
        EXPECT_TRUE(lerp.isLerping);
        EXPECT_FLOAT_EQ(lerp.startTime, 0);
    }
}

TEST_F(Helpers, LerpPositionRunsOnEnableAndCallsItsEndEventOnce) {
    engine::GameObject& door = world.create("Door");
    door.set_active(false);
    auto& lerp = door.add_component<game::LerpPosition>();
    lerp.startOnEnable = true;
    lerp.lerpDuration = 1;
    lerp.initialPosition = {0, 0, 0};
    lerp.finalPosition = {4, 0, 0};
    lerp.initialEulerAngles = {0, -90, 0};
    lerp.finalEulerAngles = {0, 90, 0};
    int ended = 0;
    lerp.lerpEndEvent.add([&] { ++ended; });
    door.set_active(true);
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(door.transform().local_position.x, 2);
    EXPECT_NEAR(door.transform().local_euler_angles().y, 0, 1e-3f);  // through 0, not the short way round
    frames(2, 0.25f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(lerp.isLerping);
    // Another full duration passes, to show that a finished move does not call its event again.
    frames(4, 0.25f);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(door.transform().local_euler_angles().y, 90, 1e-3f);

    // SetFinalTransform takes the present transform as the new end, with the angle folded as in
    // WrapAngle: 270 becomes -90. The position is still the one where the move ended.
    door.transform().set_local_euler_angles({0, 270, 0});
    lerp.SetFinalTransform();
    EXPECT_NEAR(lerp.finalEulerAngles.y, -90, 1e-3f);
    EXPECT_EQ(lerp.finalPosition, (Vec3{4, 0, 0}));
}

TEST_F(Helpers, FadeSwapsTheObjectsBetweenItsTwoFades) {
    engine::GameObject& in = world.create("FadeIn");
    engine::GameObject& out = world.create("FadeOut");
    engine::GameObject& menu = world.create("Menu");
    menu.set_active(false);
    engine::GameObject& splash = world.create("Splash");
    engine::GameObject& self = world.create("Fade");
    self.set_active(false);
    auto& fade = self.add_component<game::Fade>();
    fade.FadeIn = &in;
    fade.FadeOut = &out;
    // The null entry has to be passed over without stopping the swap.
    fade.ObjectsToActivate = {&menu, nullptr};
    fade.ObjectsToDeactivate = {&splash};
    self.set_active(true);
    EXPECT_TRUE(in.active_self());
    EXPECT_FALSE(out.active_self());
    // By 2 s the first fade is over, the objects are swapped and the second fade is showing. By 4
    // s the component has switched its own object off.
    frames(8, 0.25f);
    EXPECT_FALSE(in.active_self());
    EXPECT_TRUE(menu.active_self());
    EXPECT_FALSE(splash.active_self());
    EXPECT_TRUE(out.active_self());
    frames(8, 0.25f);
    EXPECT_FALSE(self.active_self());
}

TEST_F(Helpers, FadeCallTogglesRunsItsEventAndTogglesBack) {
    engine::GameObject& panel = world.create("FadePanel");
    auto& tween = panel.add_component<sdk::PanelTween>();
    tween.duration = 0;
    engine::GameObject& self = world.create("Caller");
    self.set_active(false);
    auto& call = self.add_component<game::Fade_Call>();
    call.FadePanel = &tween;
    std::vector<bool> open_at_event;
    // Recording the panel's state inside the event proves the order: the event runs while the
    // panel is open, and the toggle back follows in the same frame, the one that completes 1 s.
    call.fadeEvent.add([&] { open_at_event.push_back(tween.is_open()); });
    self.set_active(true);
    EXPECT_TRUE(tween.is_open());
    frames(3, 0.25f);
    EXPECT_TRUE(open_at_event.empty());
    frames(1, 0.25f);
    EXPECT_EQ(open_at_event, std::vector<bool>{true});
    EXPECT_FALSE(tween.is_open());
}

TEST_F(Helpers, ActivateOnEnableTogglesAtTheEndOfTheFrame) {
    engine::GameObject& panel = world.create("Panel");
    auto& tween = panel.add_component<sdk::PanelTween>();
    engine::GameObject& self = world.create("Opener");
    self.set_active(false);
    auto& opener = self.add_component<game::ActivateOnEnable>();
    opener.uiTween = &tween;
    self.set_active(true);
    // Enabling alone leaves the tween shut, so code that runs right after the activation still
    // sees it closed.
    EXPECT_FALSE(tween.is_open());
    frames(1, 0.02f);
    EXPECT_TRUE(tween.is_open());
}

TEST_F(Helpers, EnableDisableSwitchesItsListsBothWays) {
    engine::GameObject& a = world.create("A");
    engine::GameObject& b = world.create("B");
    engine::GameObject& self = world.create("Switch");
    self.set_active(false);
    // a starts off and b on, the opposite of what enabling sets, so both switches can be seen.
    a.set_active(false);
    auto& sw = self.add_component<game::Enable_Disable>();
    sw.Activate_On_Enable = {&a, nullptr};
    sw.Deactivate_On_Enable = {&b};
    sw.Activate_On_Disable = {&b};
    sw.Deactivate_On_Disable = {nullptr, &a};
    self.set_active(true);
    EXPECT_TRUE(a.active_self());
    EXPECT_FALSE(b.active_self());
    self.set_active(false);
    EXPECT_FALSE(a.active_self());
    EXPECT_TRUE(b.active_self());
}

TEST_F(Helpers, DisableSwitchesOffTheCameraControlAfterHalfASecond) {
    engine::GameObject& cam = world.create("Cam");
    auto& control = cam.add_component<vehicle::CameraControl>();
    cam.add_component<game::disable>();
    // The first frame starts the half-second wait, the second brings it to 0.25 s and the third
    // ends it.
    frames(2, 0.25f);  // starts in the first frame
    EXPECT_TRUE(control.enabled());
    frames(1, 0.25f);
    EXPECT_FALSE(control.enabled());
}

TEST_F(Helpers, AnimEventPausesHidesAndResumes) {
    engine::GameObject& card = world.create("Card");
    auto& group = card.add_component<engine::CanvasGroup>();
    auto& animator = card.add_component<engine::Animator>();
    auto& adapter = card.add_component<game::Anim_Event>();
    int calls = 0;
    adapter.AnimEvent.add([&] { ++calls; });
    // No frame is stepped in this test, so each call has to take effect at once. The adapter is
    // given no links and works on the group and animator of its own object.
    adapter.CallAnimEvent();
    EXPECT_EQ(calls, 1);
    adapter.PauseAnim();
    EXPECT_FLOAT_EQ(group.alpha, 0);
    EXPECT_FLOAT_EQ(animator.speed, 0);
    adapter.ResumeAnim();
    EXPECT_FLOAT_EQ(group.alpha, 1);
    EXPECT_FLOAT_EQ(animator.speed, 1);
}

TEST_F(Helpers, PlayUIAnimTogglesItsOwnTween) {
    engine::GameObject& item = world.create("Item");
    auto& tween = item.add_component<sdk::PanelTween>();
    auto& play = item.add_component<game::PlayUIAnim>();
    // is_open changes with the call itself, without waiting for a frame.
    play.PlayAnim();
    EXPECT_TRUE(tween.is_open());
    play.PlayAnim();
    EXPECT_FALSE(tween.is_open());
}

}  // namespace
