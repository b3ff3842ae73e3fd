// Images, canvas groups, sliders, scroll bars and scroll views, and their registration.

#include "tests/engine/ui/ui_world.h"
#include "tests/support/error_log.h"

#include "engine/core/class_info.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_sizes.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::FillMethod;
using engine::FillOrigin;
using engine::Image;
using engine::ImageType;
using engine::Vec2;

// NaN is the case to watch: each comparison with it is false, so a plain min/max clamp can let it
// through. The test wants it turned into 0, an empty bar.
TEST(ImageFill, AmountIsClampedToZeroToOne) {
    const struct {
        float set, want;
    } cases[] = {
        {-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    test::UiWorld ui;
    Image& image = ui.image("Bar", {});
    for (const auto& c : cases) {
        // The same image serves each row, so the NaN row starts from the 1 that 1.5f left behind.
        // Reading 0 there shows that NaN is stored as empty and not just ignored.
        image.set_fill_amount(c.set);
        EXPECT_FLOAT_EQ(image.fill_amount(), c.want) << "set " << c.set;
    }
    // A value that a scene file wrote reads back clamped too.
    engine::ReadContext ctx;
    // The field reader is a second way in besides set_fill_amount and has to keep the same range.
    // A value of 2.5 is accepted and reads back as 1; it is not reported as an error.
    ASSERT_TRUE(engine::class_info<Image>().field("fill_amount")->read(image, 2.5, ctx)) << ctx.error;
    EXPECT_FLOAT_EQ(image.fill_amount(), 1);
}

// Points are fractions of the image's box, with y growing upwards. A fill of .3 from the right
// covers x from .7 to 1, so .8 is shown and .6 is not. Radial fills turn around the centre: a
// quarter clockwise from the bottom sweeps the lower left, where {.2, .3} lies about 56 degrees
// round. Three quarters clockwise from the top ends at 270 degrees, exactly where {.2, .5} lies,
// so that end edge counts as filled.
TEST(ImageFill, FilledPartStartsAtTheOrigin) {
    constexpr auto simple = ImageType::simple, filled = ImageType::filled;
    constexpr auto across = FillMethod::horizontal, up = FillMethod::vertical, radial = FillMethod::radial360;
    constexpr auto left = FillOrigin::left, right = FillOrigin::right;
    constexpr auto bottom = FillOrigin::bottom, top = FillOrigin::top;
    constexpr bool cw = true;
    const struct {
        const char* name;
        ImageType type;
        FillMethod method;
        FillOrigin origin;
        bool clockwise;
        float amount;
        Vec2 point;
        bool shown;
    } cases[] = {
        {"simple ignores the fill", simple, across, left, cw, 0, {.9f, .5f}, true},
        {"from the left, inside", filled, across, left, cw, .3f, {.2f, .5f}, true},
        {"from the left, past it", filled, across, left, cw, .3f, {.4f, .5f}, false},
        {"from the right", filled, across, right, cw, .3f, {.8f, .5f}, true},
        {"from the right, past it", filled, across, right, cw, .3f, {.6f, .5f}, false},
        {"from the bottom", filled, up, bottom, cw, .5f, {.5f, .4f}, true},
        {"from the top, past it", filled, up, top, cw, .5f, {.5f, .4f}, false},
        {"radial clockwise from the bottom: lower left", filled, radial, bottom, cw, .25f, {.2f, .3f}, true},
        {"radial clockwise from the bottom: lower right", filled, radial, bottom, cw, .25f, {.8f, .3f}, false},
        {"radial counter-clockwise: lower right", filled, radial, bottom, !cw, .25f, {.8f, .3f}, true},
        {"radial from the top, three quarters", filled, radial, top, cw, .75f, {.2f, .5f}, true},
        {"empty shows nothing", filled, radial, top, cw, 0, {.5f, .5f}, false},
        {"full shows all", filled, up, top, cw, 1, {.5f, 0}, true},
    };
    test::UiWorld ui;
    Image& image = ui.image("Gauge", {});
    for (const auto& c : cases) {
        // Each property is set for each row, even those the row's type or method ignores, so that
        // nothing carries over from the row before.
        image.type = c.type;
        image.fill_method = c.method;
        image.fill_origin = c.origin;
        image.fill_clockwise = c.clockwise;
        image.set_fill_amount(c.amount);
        EXPECT_EQ(image.filled_at(c.point), c.shown) << c.name;
    }
}

// A filler is handed over once and runs when a size is first asked for, not when it is registered.
// The second half covers a filler that fails.
TEST(ImageNativeSize, SizesCanBeFilledOnTheFirstQuestionOnly) {
    engine::SpriteSizes sizes;
    int calls = 0;
    sizes.fill_on_first_use([&](engine::SpriteSizes& s, std::string& error) {
        ++calls;
        // The filler adds to the same object that is being asked. The count of 1 below also shows
        // that this add does not start another fill.
        return s.add("dial", {300, 300}, error);
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sizes.find("dial"), (Vec2{300, 300}));
    // An unknown name gives an empty result and does not run the filler again, so looking up
    // missing sprites does not repeat the loading.
    EXPECT_FALSE(sizes.find("needle"));
    EXPECT_EQ(calls, 1);

    engine::SpriteSizes broken;
    // A filler reports failure by returning false with the reason in `error`. The lookup then
    // finds nothing, and the reason has to reach the error log, because find() itself returns no
    // message.
    broken.fill_on_first_use([](engine::SpriteSizes&, std::string& error) {
        error = "sprites/hud.json: sprite 'x': size: missing";
        return false;
    });
    // The log has to exist before find(), which is the call that runs the filler and reports its
    // error.
    test::ErrorLog log;
    EXPECT_FALSE(broken.find("x"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("sprites/hud.json"), std::string::npos) << log.lines[0];
}

TEST(ImageNativeSize, ComesFromTheSpriteSizes) {
    test::UiWorld ui;
    engine::SpriteSizes sizes;
    std::string error;
    ASSERT_TRUE(sizes.add("btn_play_en", {200, 80}, error)) << error;
    // A size with a zero side is refused, and the message names the sprite so that the bad entry
    // can be found. An empty name is refused too.
    EXPECT_FALSE(sizes.add("broken", {0, 80}, error));
    EXPECT_NE(error.find("broken"), std::string::npos) << error;
    EXPECT_FALSE(sizes.add("", {10, 10}, error));
    ui.world.set_service<engine::SpriteSizes>(&sizes);

    // The anchors span the whole parent with no size_delta, so the image starts at 1024 x 576.
    // This is the harder case for a native size: writing 200 x 80 into size_delta alone would give
    // 1224 x 656, so the check is on the resulting size().
    Image& image = ui.image("Play", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    image.sprite = "btn_play_en";
    ASSERT_TRUE(image.set_native_size());
    EXPECT_EQ(image.get_component<engine::RectTransform>()->size(), (Vec2{200, 80}));

    // Created after the successful call, so the single expected line belongs to the missing
    // sprite. That line must name both the sprite and the path of the object that asked for it.
    test::ErrorLog log;
    image.sprite = "btn_play_ar";
    EXPECT_FALSE(image.set_native_size());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("btn_play_ar"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("Canvas/Play"), std::string::npos) << log.lines[0];
}

TEST(CanvasGroup, AlphaMultipliesDownTheTree) {
    test::UiWorld ui;
    auto& panel = ui.rect("Panel", {});
    auto& outer = panel.game_object().add_component<engine::CanvasGroup>();
    Image& image = ui.image("Icon", {}, &panel.game_object());
    auto& inner = image.game_object().add_component<engine::CanvasGroup>();
    image.color.a = 0.8f;
    outer.alpha = 0.5f;
    inner.alpha = 0.5f;
    EXPECT_FLOAT_EQ(image.visible_color().a, 0.2f);
    outer.set_enabled(false);
    EXPECT_FLOAT_EQ(image.visible_color().a, 0.4f);
    // The panel's one group is disabled, so it counts as 1. The group on the child has no effect
    // on its parent.
    EXPECT_FLOAT_EQ(engine::group_alpha(panel.game_object()), 1);
}

// Whole numbers round halves up: 2.5 becomes 3, where rounding to even would give 2. Rounding does
// not lift the limit, so 11 still ends at 10.
TEST(Slider, KeepsItsValueInRangeAndWhole) {
    const struct {
        float min, max;
        bool whole;
        float set, want;
    } cases[] = {
        {0, 10, false, 12, 10}, {0, 10, false, -3, 0}, {0, 10, false, 3.4f, 3.4f}, {0, 10, true, 3.4f, 3},
        {0, 10, true, 3.6f, 4}, {0, 10, true, 2.5f, 3}, {0, 10, true, 11, 10}, {-1, 1, false, 0.25f, 0.25f},
    };
    test::UiWorld ui;
    auto& slider = ui.rect("Slider", {}).game_object().add_component<engine::Slider>();
    for (const auto& c : cases) {
        // Range and rounding are set before the value, because set_value fits the value to the
        // settings in force at that moment.
        slider.min_value = c.min;
        slider.max_value = c.max;
        slider.whole_numbers = c.whole;
        slider.set_value(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.want)
            << c.min << ".." << c.max << (c.whole ? " whole" : "") << " set " << c.set;
    }
}

// What counts is the stored value after clamping and rounding, not the argument. With a range of 0
// to 10, 12 is stored as 10 and fires; 11 then also gives 10 and stays silent.
TEST(Slider, FiresOnlyWhenTheValueChanges) {
    test::UiWorld ui;
    auto& slider = ui.rect("Slider", {}).game_object().add_component<engine::Slider>();
    slider.max_value = 10;
    slider.whole_numbers = true;
    int changes = 0;
    slider.on_value_changed.add([&] { ++changes; });
    slider.set_value(5);
    EXPECT_EQ(changes, 1);
    slider.set_value(5);
    slider.set_value(5.2f);  // rounds to the same value
    EXPECT_EQ(changes, 1);
    slider.set_value(12);
    slider.set_value(11);  // clamps to the same value
    EXPECT_EQ(changes, 2);
    slider.set_value_without_notify(3);
    EXPECT_EQ(changes, 2);
    EXPECT_FLOAT_EQ(slider.value(), 3);
    EXPECT_FLOAT_EQ(slider.normalized_value(), 0.3f);
}

// The slider shows its value by moving anchors, so the parts follow the track at whatever size it
// has. With the default range of 0 to 1, a value of 0.25 stretches the fill from 0 to 0.25 and
// puts both handle anchors at 0.25.
TEST(Slider, FillAndHandleShowTheValue) {
    test::UiWorld ui;
    auto& track = ui.rect("Slider", {});
    auto& fill = ui.rect("Fill", {}, &track.game_object());
    auto& handle = ui.rect("Handle", {}, &track.game_object());
    auto& slider = track.game_object().add_component<engine::Slider>();
    slider.fill_rect = &fill;
    slider.handle_rect = &handle;
    slider.set_value(0.25f);
    EXPECT_FLOAT_EQ(fill.anchor_min.x, 0);
    EXPECT_FLOAT_EQ(fill.anchor_max.x, 0.25f);
    EXPECT_FLOAT_EQ(handle.anchor_min.x, 0.25f);
    EXPECT_FLOAT_EQ(handle.anchor_max.x, 0.25f);
    // Zero is now at the top, so the fill hangs down from there: its upper anchor stays at 1 and
    // its lower one is 1 - value.
    slider.direction = engine::SlideDirection::top_to_bottom;
    slider.set_value(0.5f);
    EXPECT_FLOAT_EQ(fill.anchor_min.y, 0.5f);
    EXPECT_FLOAT_EQ(fill.anchor_max.y, 1);
}

TEST(Slider, SceneValueIsBroughtIntoRangeWithoutAnEvent) {
    test::UiWorld ui;
    auto& o = ui.world.create("Off", &ui.canvas->game_object());
    // Switched off before the slider is added, so that 7 is read while the slider is not yet
    // active. Activation then brings it to the default maximum of 1.
    o.set_active(false);
    auto& slider = o.add_component<engine::Slider>();
    engine::ReadContext ctx;
    ASSERT_TRUE(engine::class_info<engine::Slider>().field("value")->read(slider, 7.0, ctx));
    int changes = 0;
    // Added before activation, so an event fired by the correction would be counted.
    slider.on_value_changed.add([&] { ++changes; });
    o.set_active(true);
    EXPECT_FLOAT_EQ(slider.value(), 1);
    EXPECT_EQ(changes, 0);
}

// A 200-unit-wide viewport over 600 units of content, with a horizontal scroll bar.
struct ScrollView {
    // The bar sits on the canvas just below the view, not inside it, so it does not scroll with
    // the content. The objects belong to the world, so `ui` must outlive this struct.
    explicit ScrollView(test::UiWorld& ui) {
        auto& view = ui.rect("View", test::at({100, 100}, {200, 100}));
        scroll = &view.game_object().add_component<engine::ScrollRect>();
        content = &ui.rect("Content", test::at({0, 0}, {600, 100}), &view.game_object());
        auto& bar_rect = ui.rect("Bar", test::at({100, 80}, {200, 10}));
        handle = &ui.rect("Handle", {}, &bar_rect.game_object());
        bar = &bar_rect.game_object().add_component<engine::Scrollbar>();
        bar->handle_rect = handle;
        scroll->content = content;
        scroll->vertical = false;
        scroll->horizontal_scrollbar = bar;
        // The listener keeps `this`, so a ScrollView must stay where it was built: in a copy,
        // `changes` would no longer be the counter that goes up.
        scroll->on_value_changed.add([this] { ++changes; });
    }
    engine::ScrollRect* scroll;
    engine::RectTransform* content;
    engine::RectTransform* handle;
    engine::Scrollbar* bar;
    int changes = 0;
};

// The content can travel 600 - 200 = 400 units. At 0.5 it has moved 200 to the left, from 100 to
// -100. The y of 1 does nothing, as vertical scrolling is off.
TEST(ScrollRect, NormalizedPositionMovesTheContent) {
    test::UiWorld ui;
    ScrollView v(ui);
    EXPECT_FLOAT_EQ(v.scroll->normalized_position().x, 0);
    EXPECT_FLOAT_EQ(v.scroll->normalized_position().y, 0);  // no room to scroll up and down
    v.scroll->set_normalized_position({0.5f, 1});
    EXPECT_FLOAT_EQ(v.content->canvas_bounds().min.x, -100);
    EXPECT_FLOAT_EQ(v.content->canvas_bounds().min.y, 100);
    EXPECT_FLOAT_EQ(v.scroll->normalized_position().x, 0.5f);
    EXPECT_EQ(v.changes, 1);
    // Out of range, so it stops at 1: the content's left edge is at -300 and its right edge at
    // 300, the view's own right edge.
    v.scroll->set_normalized_position({2, 0});
    EXPECT_FLOAT_EQ(v.content->canvas_bounds().max().x, 300);  // right edges meet
    // A drag of 100 units to the right shows 100 units more of the left: a quarter of the range.
    v.scroll->drag({100, 50});
    EXPECT_FLOAT_EQ(v.scroll->normalized_position().x, 0.75f);
    EXPECT_FLOAT_EQ(v.content->canvas_bounds().min.y, 100);  // vertical scrolling is off
    v.scroll->drag({1000, 0});
    EXPECT_FLOAT_EQ(v.scroll->normalized_position().x, 0);
    // One event for each call that moved the content: to 0.5, 1, 0.75 and 0.
    EXPECT_EQ(v.changes, 4);
}

// The two are matched up during a world step, so each change needs a step before the other side is
// checked.
TEST(ScrollRect, ScrollBarAndContentFollowEachOther) {
    test::UiWorld ui;
    ScrollView v(ui);
    ui.world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(v.bar->size(), 200.0f / 600);
    EXPECT_FLOAT_EQ(v.bar->value(), 0);

    v.scroll->set_normalized_position({1, 0});
    ui.world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(v.bar->value(), 1);
    // The handle takes up `size` of the track and moves within the rest, so its start is value *
    // (1 - size). At value 1 it fills the last third.
    EXPECT_FLOAT_EQ(v.handle->anchor_min.x, 1 - 200.0f / 600);
    EXPECT_FLOAT_EQ(v.handle->anchor_max.x, 1);

    // The bar's new value has to win over the content's old position of 1; if the view wrote its
    // position to the bar first, the move would be lost. At 0.25 the content's left edge is at 100
    // - 0.25 * 400 = 0.
    v.bar->set_value(0.25f);  // code (or a finger) moves the bar
    ui.world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(v.scroll->normalized_position().x, 0.25f);
    EXPECT_FLOAT_EQ(v.content->canvas_bounds().min.x, 0);
    EXPECT_FLOAT_EQ(v.bar->value(), 0.25f);
}

TEST(Scrollbar, ValueAndSizeStayInZeroToOne) {
    test::UiWorld ui;
    auto& bar = ui.rect("Bar", test::at({0, 0}, {100, 10})).game_object().add_component<engine::Scrollbar>();
    int changes = 0;
    bar.on_value_changed.add([&] { ++changes; });
    bar.set_value(1.5f);
    bar.set_value(1);
    EXPECT_FLOAT_EQ(bar.value(), 1);
    EXPECT_EQ(changes, 1);
    bar.set_size(-2);
    EXPECT_FLOAT_EQ(bar.size(), 0);
    // A finger puts the handle's middle under it: 0.1 of the track with a handle of 0.2 is 0.
    bar.set_size(0.2f);
    bar.point_at({10, 5});
    EXPECT_FLOAT_EQ(bar.value(), 0);
    // The value is (point - size / 2) / (1 - size), with the point as a fraction of the track:
    // (0.5 - 0.1) / 0.8 = 0.5.
    bar.point_at({50, 5});
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
}

// The table has to match the registry exactly. Comparing the counts as well as the names makes a
// class or field that was added without a row here fail too.
TEST(UiClasses, EveryClassIsRegisteredWithItsFields) {
    engine::ClassRegistry registry;
    engine::add_ui_classes(registry);
    const struct {
        const char* name;
        std::vector<const char*> fields;
    } cases[] = {
        {"Canvas", {"sort_order"}},
        {"RectTransform", {"anchor_min", "anchor_max", "pivot", "size_delta"}},
        {"CanvasGroup", {"alpha", "interactable", "blocks_raycasts"}},
        {"Image",
         {"sprite", "color", "image_type", "fill_method", "fill_origin", "fill_clockwise", "fill_amount", "raycast_target"}},
        {"Text", {"text", "color", "font_size", "alignment"}},
        {"Button", {"interactable", "target_graphic", "on_click", "on_press", "on_release"}},
        {"ButtonKeys", {"keys"}},
        {"Slider", {"interactable", "direction", "min_value", "max_value", "whole_numbers", "value", "fill_rect",
                    "handle_rect", "on_value_changed"}},
        {"Scrollbar", {"interactable", "direction", "value", "size", "handle_rect", "on_value_changed"}},
        {"ScrollRect",
         {"content", "viewport", "horizontal", "vertical", "horizontal_scrollbar", "vertical_scrollbar",
          "on_value_changed", "on_drag"}},
        {"VerticalLayout", {"spacing", "padding_top"}},
    };
    EXPECT_EQ(registry.all().size(), std::size(cases));
    for (const auto& c : cases) {
        const engine::ClassInfo* info = registry.find(c.name);
        // Stops the test here on a missing class, because the lines below use the pointer.
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->fields.size(), c.fields.size()) << c.name;
        for (const char* field : c.fields) EXPECT_NE(info->field(field), nullptr) << c.name << "." << field;
    }
    // Enumerations read by name, and a wrong name says which ones exist.
    test::UiWorld ui;
    Image& image = ui.image("Gauge", {});
    engine::ReadContext ctx;
    const engine::FieldInfo* method = registry.find("Image")->field("fill_method");
    ASSERT_TRUE(method->read(image, std::string("radial360"), ctx)) << ctx.error;
    EXPECT_EQ(image.fill_method, FillMethod::radial360);
    auto& label = image.game_object().add_component<engine::Text>();
    // A misspelt name makes the read fail, and the message lists valid ones such as middle_center,
    // so whoever edits the scene file can correct it.
    EXPECT_FALSE(registry.find("Text")->field("alignment")->read(label, std::string("centre"), ctx));
    EXPECT_NE(ctx.error.find("middle_center"), std::string::npos) << ctx.error;
}

}  // namespace
