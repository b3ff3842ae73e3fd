#pragma once
// VerticalLayout: stacks the active children of its object from the top down, in sibling order,
// each `spacing` below the one before; a child moved in or out, reordered, activated or
// deactivated finds its place before the next drawing. Only the anchored y of each child's
// RectTransform is set (children anchored to the top of the parent); children without one are
// passed by.

#include "engine/core/component.h"

namespace engine {

class VerticalLayout : public Component {
public:
    static constexpr std::string_view class_name = "VerticalLayout";
    static void describe(ClassBuilder<VerticalLayout>& c) {
        c.field("spacing", &VerticalLayout::spacing).field("padding_top", &VerticalLayout::padding_top);
    }

    float spacing = 0;
    float padding_top = 0;  // from the top of the parent rectangle to the first child's top

    void arrange();
    void on_late_frame() override { arrange(); }
};

}  // namespace engine
