// Picking the touch target under the pointer, and routing presses, releases, clicks and
// drags to buttons, sliders and scroll views.

#include "tests/engine/ui/ui_world.h"

#include "engine/ui/button.h"
#include "engine/ui/button_keys.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::Vec2;
using test::at;

class PickTest : public ::testing::Test {
protected:
    test::UiWorld ui;
    Image& back = ui.image("Back", at({0, 0}, {400, 400}));
    Image& front = ui.image("Front", at({100, 100}, {200, 200}));
    Image& child = ui.image("Child", at({50, 50}, {50, 50}), &back.game_object());
    GameObject* at_front() { return ui.picked({150, 150}); }
    GameObject* at_child() { return ui.picked({60, 60}); }
};

TEST_F(PickTest, LaterSiblingsAndChildrenAreOnTop) {
    EXPECT_EQ(at_front(), &front.game_object());
    EXPECT_EQ(at_child(), &child.game_object());
    EXPECT_EQ(ui.picked({350, 350}), &back.game_object());
    EXPECT_EQ(ui.picked({500, 500}), nullptr);
    // Drawn first, so below: the later sibling now covers the front box.
    front.game_object().set_sibling_index(0);
    EXPECT_EQ(at_front(), &back.game_object());
}

TEST_F(PickTest, SkipsWhatIsNotATouchTargetNow) {
    front.raycast_target = false;
    EXPECT_EQ(at_front(), &back.game_object());
    front.raycast_target = true;
    front.set_enabled(false);
    EXPECT_EQ(at_front(), &back.game_object());
    child.game_object().set_active(false);
    EXPECT_EQ(at_child(), &back.game_object());
    back.game_object().set_active(false);
    EXPECT_EQ(at_child(), nullptr);
}

TEST_F(PickTest, CanvasGroupThatDoesNotBlockLetsThePointerThrough) {
    auto& group = front.game_object().add_component<engine::CanvasGroup>();
    group.blocks_raycasts = false;
    EXPECT_EQ(at_front(), &back.game_object());
    group.blocks_raycasts = true;
    group.alpha = 0;  // invisible still blocks
    EXPECT_EQ(at_front(), &front.game_object());
    // A group on the parent lets its whole subtree through.
    back.game_object().add_component<engine::CanvasGroup>().blocks_raycasts = false;
    EXPECT_EQ(at_child(), nullptr);
}

TEST_F(PickTest, CanvasesStackBySortOrder) {
    auto& overlay = ui.world.create("Overlay").add_component<engine::Canvas>();
    auto& cover = overlay.game_object().add_component<Image>();  // the whole screen
    EXPECT_EQ(at_front(), &cover.game_object());  // equal orders: the later canvas on top
    ui.canvas->sort_order = 1;
    EXPECT_EQ(at_front(), &front.game_object());
    ui.canvas->set_enabled(false);
    EXPECT_EQ(at_front(), &cover.game_object());
}

// Buttons whose bindings write into a shared log.
class RouteTest : public ::testing::Test {
protected:
    Button& button(const std::string& name, const test::Box& box, GameObject* parent = nullptr) {
        auto& b = ui.image(name, box, parent).game_object().add_component<Button>();
        b.on_press.add([this, name] { log.push_back(name + ".press"); });
        b.on_release.add([this, name] { log.push_back(name + ".release"); });
        b.on_click.add([this, name] { log.push_back(name + ".click"); });
        return b;
    }
    test::UiWorld ui;
    std::vector<std::string> log;
};

TEST_F(RouteTest, PressAndReleaseOverTheSameButtonClicks) {
    test::UiWorld big(1920, 1080);
    std::vector<std::string> seen;
    auto& b = big.image("Play", at({100, 100}, {200, 100})).game_object().add_component<Button>();
    b.on_press.add([&] { seen.push_back("press"); });
    b.on_release.add([&] { seen.push_back("release"); });
    b.on_click.add([&] { seen.push_back("click"); });
    engine::UiInput input(big.world);
    // Canvas (150, 150) is screen (281.25, 281.25) at 1.875 pixels per unit.
    big.pointer({282, 282}, true);
    EXPECT_EQ(input.pressed_button(), &b);
    EXPECT_EQ(seen, (std::vector<std::string>{"press"}));
    big.pointer({290, 285}, true);
    big.pointer({290, 285}, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_EQ(input.pressed_button(), nullptr);
    // Just outside (canvas 99, 150): nothing.
    big.tap({99 * 1.875f, 282});
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(RouteTest, PressOnOneAndReleaseOverAnotherClicksNeither) {
    engine::UiInput input(ui.world);
    button("A", at({100, 100}, {100, 100}));
    button("B", at({300, 100}, {100, 100}));
    ui.pointer({150, 150}, true);
    ui.pointer({350, 150}, true);
    ui.pointer({350, 150}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"A.press", "A.release"}));
    // Sliding onto a button from elsewhere presses nothing.
    log.clear();
    ui.pointer({250, 150}, true);
    ui.pointer({350, 150}, true);
    ui.pointer({350, 150}, false);
    EXPECT_TRUE(log.empty());
    // Leaving and coming back before the release still clicks.
    ui.pointer({150, 150}, true);
    ui.pointer({250, 150}, true);
    ui.pointer({150, 150}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"A.press", "A.release", "A.click"}));
}

TEST_F(RouteTest, TouchTargetsBetweenTheFingerAndTheButton) {
    engine::UiInput input(ui.world);
    auto& play = button("Play", at({100, 100}, {200, 100}));
    // An icon inside the button is part of it.
    ui.image("Icon", at({10, 10}, {40, 40}), &play.game_object());
    ui.tap({120, 120});
    EXPECT_EQ(log, (std::vector<std::string>{"Play.press", "Play.release", "Play.click"}));
    // A panel drawn over it takes the touch, and nobody handles it.
    log.clear();
    auto& panel = ui.image("Panel", at({0, 0}, {1024, 576}));
    ui.tap({150, 150});
    EXPECT_TRUE(log.empty());
    panel.raycast_target = false;
    ui.tap({150, 150});
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(RouteTest, NotInteractableStopsClicks) {
    engine::UiInput input(ui.world);
    auto& panel = ui.rect("Panel", at({0, 0}, {500, 500}));
    auto& b = button("Go", at({100, 100}, {100, 100}), &panel.game_object());
    b.interactable = false;
    ui.tap({150, 150});
    EXPECT_FALSE(b.click());
    b.interactable = true;
    auto& group = panel.game_object().add_component<engine::CanvasGroup>();
    group.interactable = false;
    ui.tap({150, 150});
    EXPECT_FALSE(b.click());
    EXPECT_FALSE(b.accepts_input());
    EXPECT_TRUE(log.empty());
    group.interactable = true;
    ui.tap({150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"Go.press", "Go.release", "Go.click"}));
}

TEST_F(RouteTest, ADragOnAScrollViewTakesOverFromItsButton) {
    engine::UiInput input(ui.world);
    auto& view = ui.rect("View", at({100, 100}, {200, 100}));
    auto& scroll = view.game_object().add_component<engine::ScrollRect>();
    auto& content = ui.rect("Content", at({0, 0}, {600, 100}), &view.game_object());
    scroll.content = &content;
    int drags = 0;
    scroll.on_drag.add([&] { ++drags; });
    button("Card", at({20, 20}, {100, 60}), &content.game_object());

    ui.pointer({150, 150}, true);
    ui.pointer({145, 150}, true);  // within the threshold: still a press
    EXPECT_EQ(drags, 0);
    ui.pointer({110, 150}, true);  // 40 from the press: the view takes over from here
    ui.pointer({90, 150}, true);
    EXPECT_EQ(log, (std::vector<std::string>{"Card.press", "Card.release"}));
    EXPECT_EQ(drags, 1);
    EXPECT_FLOAT_EQ(content.canvas_bounds().min.x, 80);
    ui.pointer({90, 150}, false);
    EXPECT_EQ(log.size(), 2u);  // no click
}

TEST_F(RouteTest, AFingerSetsASlider) {
    engine::UiInput input(ui.world);
    auto& track = ui.image("Volume", at({100, 100}, {200, 20}));
    auto& slider = track.game_object().add_component<engine::Slider>();
    slider.max_value = 100;
    int changes = 0;
    slider.on_value_changed.add([&] { ++changes; });
    ui.pointer({150, 110}, true);
    EXPECT_FLOAT_EQ(slider.value(), 25);
    ui.pointer({250, 200}, true);  // off the track vertically: it still follows along
    EXPECT_FLOAT_EQ(slider.value(), 75);
    ui.pointer({400, 200}, true);
    EXPECT_FLOAT_EQ(slider.value(), 100);
    ui.pointer({400, 200}, false);
    EXPECT_EQ(changes, 3);
    slider.interactable = false;
    ui.tap({150, 110});
    EXPECT_FLOAT_EQ(slider.value(), 100);
}

}  // namespace

TEST_F(RouteTest, ASecondFingerTapsShiftWhileTheFirstHoldsTheAccelerator) {
    engine::UiInput input(ui.world);
    button("Accelerate", at({50, 50}, {100, 100}));
    button("GearUp", at({800, 50}, {100, 100}));
    ui.pointer({100, 100}, true);
    for (int tap = 0; tap < 2; ++tap) {
        ui.world.input().touches = {{9, {850, 100}}};
        ui.pointer({100, 100}, true);
        ui.world.input().touches = {{9, {852, 101}}};
        ui.pointer({100, 100}, true);
        ui.world.input().touches.clear();
        ui.pointer({100, 100}, true);
    }
    // A finger that slides off before lifting does not click.
    ui.world.input().touches = {{4, {850, 100}}};
    ui.pointer({100, 100}, true);
    ui.world.input().touches = {{4, {500, 100}}};
    ui.pointer({100, 100}, true);
    ui.world.input().touches.clear();
    ui.pointer({100, 100}, true);
    ui.pointer({100, 100}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"Accelerate.press", "GearUp.press", "GearUp.release", "GearUp.click",
                                             "GearUp.press", "GearUp.release", "GearUp.click", "GearUp.press",
                                             "GearUp.release", "Accelerate.release", "Accelerate.click"}));
}

TEST_F(RouteTest, KeysWorkTheirButtonAsAFingerWould) {
    engine::UiInput input(ui.world);
    auto& pedal = button("Accelerate", at({50, 50}, {100, 100}));
    pedal.game_object().add_component<engine::ButtonKeys>().keys = {"Up", "Space"};
    auto& input_state = ui.world.input();
    input_state.keys_down = {"Up"};
    input_state.keys_held = {"Up"};
    ui.world.step(1.0f / 60);
    input_state.keys_down = {"Space"};  // a second key of the same button adds nothing
    input_state.keys_held = {"Up", "Space"};
    ui.world.step(1.0f / 60);
    input_state.keys_held = {"Space"};
    ui.world.step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Accelerate.press"}));
    input_state.keys_held.clear();
    ui.world.step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Accelerate.press", "Accelerate.release", "Accelerate.click"}));
    // A script's key is down for one frame only: a tap.
    log.clear();
    input_state.keys_down = {"Space"};
    ui.world.step(1.0f / 60);
    ui.world.step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Accelerate.press", "Accelerate.release", "Accelerate.click"}));
    // A button that takes no input is not pressed by its keys.
    log.clear();
    pedal.interactable = false;
    input_state.keys_held = {"Up"};
    ui.world.step(1.0f / 60);
    EXPECT_TRUE(log.empty());
}

namespace {

// A canvas drawn above (a prompt) covering the button keeps its keys from it, as it keeps a
// finger; a cover beside it, or one drawn below, does not.
TEST_F(RouteTest, KeysDoNotReachAButtonAHigherCanvasCovers) {
    engine::UiInput input(ui.world);
    auto& shift = button("GearUp", at({50, 50}, {100, 100}));
    shift.game_object().add_component<engine::ButtonKeys>().keys = {"Right"};
    auto& overlay = ui.world.create("Prompt").add_component<engine::Canvas>();
    overlay.sort_order = 5;
    auto& cover = overlay.game_object().add_component<Image>();  // the whole screen
    const auto tap = [&] {
        ui.world.input().keys_down = {"Right"};
        ui.world.step(1.0f / 60);
        ui.world.step(1.0f / 60);
    };
    tap();
    EXPECT_TRUE(log.empty());
    cover.raycast_target = false;  // a picture that takes no touch covers nothing
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"GearUp.press", "GearUp.release", "GearUp.click"}));
    log.clear();
    cover.raycast_target = true;
    overlay.sort_order = -1;  // drawn below the button's canvas
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"GearUp.press", "GearUp.release", "GearUp.click"}));
}

}  // namespace
