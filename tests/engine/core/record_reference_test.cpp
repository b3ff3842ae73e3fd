// Reflection reaches the objects that a plain record's references name, as the automation
// runner's @Class.record.field does.

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::Ref;

// A plain record rather than a component. Its describe ties each name to a member, which is what
// lets a string such as "left" lead to a field.
struct Pair {
    Ref<GameObject> left;
    Ref<GameObject> right;
    float weight = 0;
    static void describe(engine::StructBuilder<Pair>& s) {
        s.field("left", &Pair::left).field("right", &Pair::right).field("weight", &Pair::weight);
    }
};

class Scales : public engine::Component {
public:
    static constexpr std::string_view class_name = "Scales";
    static void describe(engine::ClassBuilder<Scales>& c) { c.field("pair", &Scales::pair).field("tilt", &Scales::tilt); }
    Pair pair;
    float tilt = 0;
};

struct Case {
    const char* member;
    bool found;          // a reference member of that name
    const char* target;  // the object's name; null: no object
};

TEST(RecordReference, AMemberOfARecordNamesItsObject) {
    engine::World world;
    GameObject& left = world.create("Left");
    GameObject& holder = world.create("Holder");
    auto& scales = holder.add_component<Scales>();
    scales.pair.left = &left;

    const engine::ClassInfo& info = engine::class_info<Scales>();
    const engine::FieldInfo* pair = info.field("pair");
    // A record field offers member_target, which looks a member up by name. Its own target stays
    // null because the record as a whole names no object, and a float such as tilt has neither use
    // for member_target nor a value in it.
    ASSERT_TRUE(pair && pair->member_target);
    EXPECT_FALSE(pair->target);
    EXPECT_FALSE(info.field("tilt")->member_target);

    for (const Case& c : {Case{"left", true, "Left"}, Case{"right", true, nullptr}, Case{"weight", false, nullptr},
                          Case{"nothing", false, nullptr}}) {
        // Reset for every row, so an object found for "left" cannot pass for the result of a later
        // row.
        GameObject* target = nullptr;
        // The return value tells whether the member is a reference, not whether it is set: "right"
        // gives true with a null target, "weight" gives false.
        EXPECT_EQ(pair->member_target(scales, c.member, target), c.found) << c.member;
        EXPECT_EQ(target ? target->name() : "(none)", c.target ? c.target : "(none)") << c.member;
    }
}

TEST(RecordReference, AGoneObjectReadsAsUnset) {
    engine::World world;
    GameObject& left = world.create("Left");
    auto& scales = world.create("Holder").add_component<Scales>();
    scales.pair.left = &left;
    world.destroy(left);
    world.step(1.0f / 60);
    // Starts out non-null, so the null afterwards proves that the call wrote it.
    GameObject* target = &left;
    ASSERT_TRUE(engine::class_info<Scales>().field("pair")->member_target(scales, "left", target));
    EXPECT_EQ(target, nullptr);
}

}  // namespace
