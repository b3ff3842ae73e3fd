// Rectangle layout inside a canvas, and the canvas's scale to the screen.

#include "tests/engine/ui/ui_world.h"

#include "engine/math/quat.h"
#include "engine/ui/vertical_layout.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::Vec2;
using test::Box;

// The tests place rectangles in a fresh UiWorld, read them back in canvas units and compare them,
// through expect_rect, with rectangles worked out by hand to within a thousandth of a unit. A
// rectangle's min is its bottom left corner and y grows upwards, on the canvas as well as on the
// screen. Anchors, pivots, scale and rotation take effect as soon as a rectangle is read, with no
// frame in between. Rows under a VerticalLayout are different: the world has to step once before
// their places are checked.
void expect_rect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3f) << what;
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3f) << what;
    EXPECT_NEAR(got.size.x, want.size.x, 1e-3f) << what;
    EXPECT_NEAR(got.size.y, want.size.y, 1e-3f) << what;
}

// A box lists its lower anchor, upper anchor, pivot, anchored position and size delta, in that
// order. The size is the span between the anchors plus the size delta, and the pivot sits at the
// matching point of that span, moved by the anchored position.
struct LayoutCase {
    const char* name;
    Box box;
    Rect want;  // canvas bounds in a 1024 x 576 canvas
};

TEST(RectLayout, AnchorsPivotAndSizeInTheCanvas) {
    // Take the last case: the anchors span the whole canvas, so the size is 1024 - 24 by 576 - 76,
    // or 1000 by 500. The pivot is the bottom right corner, moved by (-4, 2) to (1020, 2), and the
    // left edge is therefore at 1020 - 1000 = 20.
    const LayoutCase cases[] = {
        {"centred fixed box", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}}, {{462, 263}, {100, 50}}},
        {"bottom left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {{10, 20}, {100, 50}}},
        {"top right corner, inset", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}}, {{914, 506}, {100, 50}}},
        {"pivot at its top left", {{.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 50}}, {{512, 238}, {100, 50}}},
        {"stretched with insets", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}}, {{20, 10}, {984, 556}}},
        {"bottom bar stretched across", {{0, 0}, {1, 0}, {.5f, 0}, {0, 5}, {0, 60}}, {{0, 5}, {1024, 60}}},
        {"middle half, pivot bottom left",
         {{.25f, 0}, {.75f, 1}, {0, 0}, {10, 0}, {0, -100}}, {{266, 0}, {512, 476}}},
        {"stretch with a pivot off centre",
         {{0, 0}, {1, 1}, {1, 0}, {-4, 2}, {-24, -76}}, {{20, 2}, {1000, 500}}},
    };
    for (const auto& c : cases) {
        test::UiWorld ui;
        auto& rt = ui.rect("Box", c.box);
        expect_rect(rt.canvas_bounds(), c.want, c.name);
    }
}

TEST(RectLayout, NestedRectanglesLayOutInTheirParent) {
    test::UiWorld ui;
    auto& panel = ui.rect("Panel", test::at({100, 100}, {400, 200}));
    auto* p = &panel.game_object();
    // The same rules apply with the panel in place of the canvas. It covers 100 to 500 across and
    // 100 to 300 up, so the fill is 400 - 20 = 380 wide and starts at 110.
    expect_rect(ui.rect("Fill", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}}, p).canvas_bounds(),
                {{110, 110}, {380, 180}}, "stretched child with insets");
    expect_rect(ui.rect("Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}}, p).canvas_bounds(),
                {{450, 250}, {50, 50}}, "child in the top right corner");
    // The row is centred on the panel's middle height of 200 and is 40 high, so it starts at 180.
    // The cell then measures itself against the row, not the panel, and takes half of its 400
    // units.
    auto& row = ui.rect("Row", {{0, .5f}, {1, .5f}, {.5f, .5f}, {0, 0}, {0, 40}}, p);
    expect_rect(ui.rect("Cell", {{0, 0}, {.5f, 1}, {0, 0}, {0, 0}, {0, 0}}, &row.game_object()).canvas_bounds(),
                {{100, 180}, {200, 40}}, "grandchild: left half of a row");

    // The parent's size follows the screen; stretched children follow the parent.
    panel.size_delta = {600, 300};
    // The new width is 600 - 20 = 580. No step comes before the read, so a size stored from the
    // earlier layout would fail here.
    EXPECT_FLOAT_EQ(ui.world.find("Canvas/Panel/Fill")->get_component<engine::RectTransform>()->size().x, 580);
}

TEST(RectLayout, ScaleAndRotationTurnAboutThePivot) {
    test::UiWorld ui;
    auto& parent = ui.rect("Parent", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}});
    auto& child = ui.rect("Child", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {20, 10}}, &parent.game_object());
    // The child's bottom left corner lies (80, 40) from the parent's centre at (512, 288).
    // Doubled, that is (160, 80), which puts the corner at (672, 368).
    parent.transform().local_scale = {2, 2, 1};
    expect_rect(parent.canvas_bounds(), {{312, 188}, {400, 200}}, "scaled about its centre");
    expect_rect(child.canvas_bounds(), {{672, 368}, {40, 20}}, "a child scales with its parent");

    // The scale goes back to 1 first, so the numbers that follow come from the rotation alone.
    parent.transform().local_scale = {1, 1, 1};
    parent.transform().set_local_euler_angles({0, 0, 90});
    expect_rect(parent.canvas_bounds(), {{462, 188}, {100, 200}}, "a quarter turn");
    // The child's corner (top right) turned a quarter counter-clockwise lands top left.
    const auto corners = child.canvas_corners();
    // Corner 2 is the top right one in the child's own frame. It lies (100, 50) from the parent's
    // centre, and a quarter turn makes that (-50, 100), so it ends at (462, 388).
    EXPECT_NEAR(corners[2].x, 462, 1e-3f);
    EXPECT_NEAR(corners[2].y, 388, 1e-3f);
    // This point is 92 above the centre: outside the unturned box, which reaches only 50 up, but
    // inside the turned one. Together with the next check it shows that the hit test follows the
    // rotation.
    EXPECT_TRUE(parent.contains_canvas_point({470, 380}));
    EXPECT_FALSE(parent.contains_canvas_point({600, 300}));  // inside the unturned box only
}

TEST(RectLayout, SetSizeAndAnchoredPositionUseTheObjectsPose) {
    test::UiWorld ui;
    auto& rt = ui.rect("Box", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    // The anchors stay as they are, so the wanted size has to be reached through the size delta:
    // 500 - 1024 = -524 and 300 - 576 = -276.
    rt.set_size({500, 300});
    EXPECT_EQ(rt.size_delta, (Vec2{-524, -276}));
    EXPECT_EQ(rt.size(), (Vec2{500, 300}));
    // Moving the object's transform moves the rectangle: they are one pose.
    rt.transform().local_position = {10, -5, 0};
    EXPECT_EQ(rt.anchored_position(), (Vec2{10, -5}));
    expect_rect(rt.canvas_bounds(), {{272, 133}, {500, 300}}, "moved through its transform");
}

TEST(RectLayout, ObjectWithoutRectanglePassesItsParentsOn) {
    test::UiWorld ui;
    // The group has no RectTransform. The box must still be laid out against the canvas and still
    // move with the group's offset, so its left edge is at 10 + 30 = 40.
    auto& group = ui.world.create("Group", &ui.canvas->game_object());
    group.transform().local_position = {30, 0, 0};
    auto& rt = ui.rect("Box", test::at({10, 10}, {50, 50}), &group);
    expect_rect(rt.canvas_bounds(), {{40, 10}, {50, 50}}, "under a plain object");
    EXPECT_EQ(rt.canvas(), ui.canvas);

    auto& loose = ui.world.create("Loose").add_component<engine::RectTransform>();
    loose.size_delta = {40, 20};
    EXPECT_EQ(loose.canvas(), nullptr);
    expect_rect(loose.canvas_bounds(), {{-20, -10}, {40, 20}}, "under no canvas: its own size about the pivot");
}

struct ScreenCase {
    int width, height;
    float scale;
    Vec2 size;  // canvas units
};

TEST(CanvasScale, KeepsTheWholeReferenceAreaOnScreen) {
    // The scale is the smaller of width / 1024 and height / 576, and the canvas size is the screen
    // divided by it. For 2400 x 1080 these are about 2.34 and 1.875, so the canvas is 2400 / 1.875
    // = 1280 wide and keeps its height of 576.
    const ScreenCase cases[] = {
        {1920, 1080, 1.875f, {1024, 576}},
        {1280, 720, 1.25f, {1024, 576}},
        {1024, 576, 1, {1024, 576}},
        {2400, 1080, 1.875f, {1280, 576}},  // a wide phone: more width
        {1024, 768, 1, {1024, 768}},        // a 4:3 tablet: more height
    };
    for (const auto& c : cases) {
        test::UiWorld ui(c.width, c.height);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_FLOAT_EQ(ui.canvas->scale_factor(), c.scale) << what;
        EXPECT_NEAR(ui.canvas->size().x, c.size.x, 1e-3f) << what;
        EXPECT_NEAR(ui.canvas->size().y, c.size.y, 1e-3f) << what;

        // A box in the top right corner stays in the corner and is hit where it is drawn.
        auto& corner = ui.image("Corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
        auto& rt = *corner.get_component<engine::RectTransform>();
        expect_rect(rt.canvas_bounds(), {{c.size.x - 110, c.size.y - 60}, {100, 50}}, what);
        // Screen points are canvas distances times the scale. The box starts 10 units in from the
        // right edge, so 20 units in is a hit, while 5 units in falls into the gap, where nothing
        // else is there to be picked.
        const Vec2 inside = {float(c.width) - 20 * c.scale, float(c.height) - 20 * c.scale};
        const Vec2 outside = {float(c.width) - 5 * c.scale, float(c.height) - 20 * c.scale};
        EXPECT_TRUE(rt.contains_screen_point(inside)) << what;
        EXPECT_EQ(ui.picked(inside), &corner.game_object()) << what;
        EXPECT_EQ(ui.picked(outside), nullptr) << what;
    }
}

// Rows of a table under a VerticalLayout: stacked from the top in sibling order, inactive rows
// left out, a reordered row in its new place after the next frame.
TEST(VerticalLayout, StacksActiveChildrenFromTheTopInSiblingOrder) {
    test::UiWorld ui;
    auto& table = ui.rect("Table", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 300}});
    auto& layout = table.game_object().add_component<engine::VerticalLayout>();
    layout.spacing = 4;
    layout.padding_top = 10;
    const Box row{{.5f, 1}, {.5f, 1}, {.5f, 1}, {0, 0}, {180, 40}};
    auto& a = ui.rect("A", row, &table.game_object());
    // With its pivot in the middle, this row shows that the layout places a row by its top edge
    // and not by its pivot.
    auto& b = ui.rect("B", {{.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, 0}, {180, 20}}, &table.game_object());  // pivot centred
    auto& c = ui.rect("C", row, &table.game_object());
    ui.world.step(1.0f / 60);
    // The table's top is at 288 + 150 = 438 in the canvas.
    EXPECT_NEAR(a.canvas_bounds().min.y + 40, 428, 1e-3f);
    // Row tops run downwards from 438 - 10 = 428. The first row is 40 high and the spacing is 4,
    // so the second top is at 428 - 44 = 384 and the third at 384 - 24 = 360. The number added to
    // min.y is the row's height.
    EXPECT_NEAR(b.canvas_bounds().min.y + 20, 384, 1e-3f);
    EXPECT_NEAR(c.canvas_bounds().min.y + 40, 360, 1e-3f);

    b.game_object().set_active(false);
    // The order of siblings is now C, A, B with B inactive. C takes the top at 428, and A follows
    // directly at 384 with no gap left for B.
    c.game_object().set_sibling_index(0);
    ui.world.step(1.0f / 60);
    EXPECT_NEAR(c.canvas_bounds().min.y + 40, 428, 1e-3f) << "moved first";
    EXPECT_NEAR(a.canvas_bounds().min.y + 40, 384, 1e-3f) << "the inactive row takes no place";
}

}  // namespace
