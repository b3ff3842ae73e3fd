/*
 * Feeds hand-built SDL events through SDL's own queue into EventPump and checks the Input it
 * leaves behind. The fixture's builders fill in the few fields a test needs, push() queues an
 * event, and pump() hands what is waiting to the pump for a fixed window size. Input and pump both
 * live as long as one test, so a held pointer, the primary finger and held keys carry over from
 * one pump() to the next, and the later steps of a test depend on the earlier ones. Names of keys
 * and pad buttons are also checked directly, without the queue.
 */
#include "engine/platform/event_pump.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Two different sides, so that swapped axes or a missing flip show up in the numbers: a mouse y of
// 10 from the top must come out as 100 - 10 = 90 from the bottom.
constexpr int width = 200, height = 100;

// Synthetic events go through SDL's real queue, as a person's would.
class Pump : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // SDL copies the event into its queue, so the local may go away. It returns 1 when queued, 0
    // when a filter dropped the event and a negative number on error, so comparing with 1 catches
    // both failures.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    EventPump::Events pump() { return events.pump(input, width, height); }

    // x and y are window pixels counted from the top left, as SDL reports them. `which` is the
    // mouse's id, the one field that tells a real mouse from one SDL derives from a touch.
    static SDL_Event button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 which_button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = which_button;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event motion(int x, int y, int dx, int dy, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return e;
    }
    // Finger positions and movements are fractions of the window, not pixels, with y growing
    // downwards. The touch device is the same throughout, so fingers differ by id alone.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.dx = dx;
        e.tfinger.dy = dy;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }

    Input input;
    EventPump events;
};

TEST_F(Pump, TheLeftMouseButtonIsThePrimaryPointerWithTheOriginAtTheBottomLeft) {
    push(motion(30, 10, 4, 6));
    pump();
    EXPECT_FALSE(input.pointer_held);
    EXPECT_EQ(input.pointer_position, (Vec2{30, 90}));
    // The movement is flipped like the position: 6 pixels down the window is -6 with the origin at
    // the bottom.
    EXPECT_EQ(input.pointer_delta, (Vec2{4, -6}));

    push(button(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT));
    pump();
    EXPECT_FALSE(input.pointer_held);
    push(button(SDL_MOUSEBUTTONDOWN, 10, 20));
    pump();
    EXPECT_TRUE(input.pointer_held);
    EXPECT_EQ(input.pointer_position, (Vec2{10, 80}));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The whole-number wheel.y stays 0, so the expected scroll can come from preciseY alone.
    wheel.wheel.preciseY = -1.5f;
    push(wheel);
    // Queued behind the wheel event and taken by the same pump: the scroll must survive the
    // release that follows it, and the release also moves the pointer, to 100 - 25 = 75.
    push(button(SDL_MOUSEBUTTONUP, 12, 25));
    pump();
    EXPECT_FALSE(input.pointer_held);
    EXPECT_EQ(input.pointer_position, (Vec2{12, 75}));
    EXPECT_FLOAT_EQ(input.scroll, -1.5f);
}

// SDL can report a touch a second time as mouse events carrying SDL_TOUCH_MOUSEID. Counting those
// too would apply one touch twice, so press, position and movement must stay untouched.
TEST_F(Pump, MouseEventsThatSdlMakesUpFromTouchesAreIgnored) {
    push(button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID));
    push(motion(50, 50, 40, 30, SDL_TOUCH_MOUSEID));
    pump();
    EXPECT_FALSE(input.pointer_held);
    EXPECT_EQ(input.pointer_position, (Vec2{0, 0}));
    EXPECT_EQ(input.pointer_delta, (Vec2{0, 0}));
}

TEST_F(Pump, TheFirstFingerStaysPrimaryWhileASecondTaps) {
    push(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));  // holds the accelerator
    pump();
    EXPECT_TRUE(input.pointer_held);
    EXPECT_EQ(input.pointer_position, (Vec2{50, 50}));

    push(finger(SDL_FINGERDOWN, 9, 0.75f, 0.75f));  // taps shift
    pump();
    // Only the second finger is listed; finger 7 is the pointer and does not appear among the
    // touches. 0.75 of 200 is 150 across, and 0.75 down leaves a quarter of 100, so 25 up.
    ASSERT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.touches[0].id, 9);
    EXPECT_EQ(input.touches[0].position, (Vec2{150, 25}));
    push(finger(SDL_FINGERMOTION, 9, 0.8f, 0.75f, 0.05f, 0));
    push(finger(SDL_FINGERUP, 9, 0.8f, 0.75f));
    pump();
    EXPECT_TRUE(input.pointer_held);
    EXPECT_EQ(input.pointer_position, (Vec2{50, 50}));
    EXPECT_EQ(input.pointer_delta, (Vec2{0, 0}));
    EXPECT_TRUE(input.touches.empty());

    // The mouse does not move a pointer a finger holds.
    push(motion(190, 5, 3, 3));
    push(finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f, 0.25f, -0.25f));
    pump();
    EXPECT_EQ(input.pointer_position, (Vec2{100, 75}));
    // A quarter of 200 is 50 and a quarter of the height upwards is +25. The mouse's (3, 3) from
    // the same pump is not added.
    EXPECT_EQ(input.pointer_delta, (Vec2{50, 25}));

    push(finger(SDL_FINGERUP, 7, 0.5f, 0.25f));
    pump();
    EXPECT_FALSE(input.pointer_held);
    EXPECT_TRUE(input.touches.empty());

    // With no finger down, the next one is primary.
    push(finger(SDL_FINGERDOWN, 11, 0.1f, 0.1f));
    pump();
    EXPECT_TRUE(input.pointer_held);
    // Finger 11 takes the role finger 7 gave up: 0.1 * 200 = 20 and (1 - 0.1) * 100 = 90.
    EXPECT_EQ(input.pointer_position, (Vec2{20, 90}));
}

TEST_F(Pump, KeysGoDownOnceByTheirNamesAndStayHeldUntilReleased) {
    push(key(SDL_KEYDOWN, SDLK_k));
    push(key(SDL_KEYDOWN, SDLK_k, true));
    push(key(SDL_KEYDOWN, SDLK_UP));
    push(key(SDL_KEYDOWN, SDLK_F13));  // no name: not the game's
    pump();
    // In the order pressed, with K once although its repeat arrived in the same pump.
    EXPECT_EQ(input.keys_down, (std::vector<std::string>{"K", "Up"}));
    EXPECT_EQ(input.keys_held, (std::vector<std::string>{"K", "Up"}));
    // Closes the frame in which the presses were new. After the next pump keys_down is expected
    // empty, while Up, not yet released, is still held.
    input.end_frame();

    push(key(SDL_KEYDOWN, SDLK_UP, true));
    push(key(SDL_KEYUP, SDLK_k));
    pump();
    EXPECT_TRUE(input.keys_down.empty());
    EXPECT_EQ(input.keys_held, (std::vector<std::string>{"Up"}));
}

// Several codes may share a name, so the game binds one: the Android back key counts as Escape and
// the keypad's Enter as Return. A key without a name gives an empty string, which is how the pump
// test's F13 goes unreported.
TEST(KeyName, NamesTheKeysTheGameBinds) {
    const std::vector<std::pair<SDL_Keycode, std::string>> cases = {
        {SDLK_ESCAPE, "Escape"},
        {SDLK_AC_BACK, "Escape"},
        {SDLK_RETURN, "Return"},
        {SDLK_KP_ENTER, "Return"},
        {SDLK_k, "K"},
        {SDLK_w, "W"},
        {SDLK_d, "D"},
        {SDLK_SPACE, "Space"},
        {SDLK_UP, "Up"},
        {SDLK_RIGHT, "Right"},
        {SDLK_LSHIFT, "LeftShift"},
        {SDLK_3, "3"},
        {SDLK_F13, ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(key_name(code), name) << SDL_GetKeyName(code);
}

TEST_F(Pump, ClosingOrResizingTheWindowIsReported) {
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 640;
    resize.window.data2 = 360;
    push(resize);
    auto seen = pump();
    ASSERT_TRUE(seen.resized);
    EXPECT_EQ(*seen.resized, (std::pair{640, 360}));
    EXPECT_FALSE(seen.quit);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // Assigning the new result shows that events belong to the pump that saw them: the earlier
    // resize is not reported again next to the quit.
    seen = pump();
    EXPECT_TRUE(seen.quit);
    EXPECT_FALSE(seen.resized);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A trigger is an axis running from 0 to 32767, turned into a key press by how far it is pulled.
// 30000 lies beyond half way and presses it, 31000 is more of the same press, and 1000 releases
// it.
TEST_F(Pump, ControllerButtonsAndTriggersAreKeysByTheirPadNames) {
    SDL_Event down{};
    down.type = SDL_CONTROLLERBUTTONDOWN;
    down.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    push(down);
    SDL_Event trigger{};
    trigger.type = SDL_CONTROLLERAXISMOTION;
    trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    trigger.caxis.value = 30000;
    push(trigger);
    trigger.caxis.value = 31000;  // further: still the one press
    push(trigger);
    pump();
    EXPECT_EQ(input.keys_down, (std::vector<std::string>{"PadA", "PadRightTrigger"}));
    EXPECT_EQ(input.keys_held, (std::vector<std::string>{"PadA", "PadRightTrigger"}));
    input.end_frame();

    SDL_Event up = down;
    up.type = SDL_CONTROLLERBUTTONUP;
    push(up);
    trigger.caxis.value = 1000;  // let go past half way
    push(trigger);
    pump();
    EXPECT_TRUE(input.keys_down.empty());
    EXPECT_TRUE(input.keys_held.empty());
    EXPECT_EQ(pad_button_name(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), "PadRightShoulder");
    // SDL_CONTROLLER_BUTTON_MAX is the number of buttons rather than a button, so it has no name.
    EXPECT_EQ(pad_button_name(SDL_CONTROLLER_BUTTON_MAX), "");
}

}  // namespace
}  // namespace engine
