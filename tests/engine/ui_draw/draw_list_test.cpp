// The UI's draw order, without GL: what is drawn last at a point is what a finger hits.

#include "engine/ui_draw/ui_draw_list.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_world.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::at;

// Takes the screen point back into the item's own space and tests it against the unturned
// rectangle there; an item whose transform has no inverse covers nothing.
bool covers(const UiDrawItem& item, Vec2 screen) {
    const auto inverse = item.to_screen.inverse();
    return inverse && item.rect.contains(inverse->apply(screen));
}

TEST(DrawList, TheLastImageDrawnAtAPointIsTheOneAFingerHits) {
    test::UiWorld ui(512, 288);
    auto& back = ui.image("Back", at({0, 0}, {600, 400}));
    auto* panel = &ui.image("Panel", at({100, 100}, {300, 200})).game_object();
    ui.image("Child", at({50, 50}, {100, 100}), panel);
    ui.image("Sibling", at({120, 120}, {200, 200}));
    auto& top_canvas = ui.world.create("Overlay").add_component<Canvas>();
    top_canvas.sort_order = 5;
    auto& over = ui.world.create("Over", &top_canvas.game_object()).add_component<RectTransform>();
    over.anchor_min = over.anchor_max = over.pivot = {0, 0};
    over.size_delta = {100, 100};
    over.set_anchored_position({700, 400});
    over.game_object().add_component<Image>();
    // Added last, yet expected right after Back's own image and before Panel: an object's text
    // goes with the object, not with the time it was added.
    back.game_object().add_component<Text>().text = "label";
    ui.world.step(1.0f / 60);

    const auto items = collect_ui(ui.world);
    ASSERT_EQ(items.size(), 6u);
    std::vector<std::string> order;
    for (const auto& i : items) order.push_back(i.image ? i.image->game_object().name() : "text");
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "text", "Panel", "Child", "Sibling", "Over"}));
    // At half a pixel per unit {80, 80} is (160, 160) in canvas units, inside Back, Panel, Child
    // and Sibling at once; Sibling comes last in the list and must be the hit.
    for (Vec2 p : {Vec2{10, 10}, {80, 80}, {170, 170}, {400, 250}, {300, 100}}) {
        // Text items have no image and are passed over, and each later match replaces the one
        // before.
        const UiDrawItem* last = nullptr;
        for (const auto& i : items)
            if (i.image && covers(i, p)) last = &i;
        const auto hit = UiInput::pick(ui.world, p);
        ASSERT_TRUE(last) << p.x << ", " << p.y;
        EXPECT_EQ(last->image, hit.image) << "at " << p.x << ", " << p.y << " drawn " << last->image->game_object().name();
    }
}

TEST(DrawList, HiddenThingsAreLeftOutAndAlphasMultiplyDown) {
    test::UiWorld ui(1024, 576);
    auto& group_image = ui.image("Group", at({0, 0}, {100, 100}));
    group_image.game_object().add_component<CanvasGroup>().alpha = 0.5f;
    auto& inner = ui.image("Inner", at({0, 0}, {50, 50}), &group_image.game_object());
    inner.color = {1, 1, 1, 0.5f};
    ui.image("Off", at({0, 0}, {50, 50})).game_object().set_active(false);
    ui.image("Disabled", at({0, 0}, {50, 50})).set_enabled(false);
    auto& empty_fill = ui.image("Empty", at({0, 0}, {50, 50}));
    empty_fill.type = ImageType::filled;
    empty_fill.set_fill_amount(0);
    ui.image("Clear", at({0, 0}, {50, 50})).color = Color::clear();
    // The callback halves Inner alone: its own 0.5, the group's 0.5 and this 0.5 make 0.125, while
    // Group, whose image sits on the same object as the CanvasGroup, gets 0.5.
    const auto items = collect_ui(ui.world, [](const GameObject& o) { return o.name() == "Inner" ? 0.5f : 1.0f; });
    // Four of the six images drop out, each for its own reason: inactive object, disabled
    // component, zero fill, transparent colour.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.125f);
    EXPECT_FLOAT_EQ(items[1].pixels_per_unit, 1.0f);
}

}  // namespace
}  // namespace engine
