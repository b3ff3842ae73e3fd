/*
 * Checks that a ClassRegistry runs a class's describe only when the class is first looked up,
 * shares the result between registries and keeps the first entry of a name. The built_counts array
 * counts the describe calls. A built class lasts for the whole process, so the first test, which
 * expects counts of zero, relies on running before anything else looks these classes up.
 */
#include "engine/core/class_info.h"
#include "engine/core/component.h"

#include <gtest/gtest.h>

namespace {

int built_counts[2];

// Each N is a class of its own with its own counter, so building one can be told from building the
// other.
template <int N>
class Counted : public engine::Component {
public:
    static constexpr std::string_view class_name = N == 0 ? "CountedA" : "CountedB";
    static void describe(engine::ClassBuilder<Counted>& c) {
        ++built_counts[N];
        c.field("value", &Counted::value);
    }
    int value = 0;
};

class Undescribed : public engine::Component {};

TEST(ClassRegistry, BuildsAClassWhenItIsFirstFoundAndOnlyThatOne) {
    engine::ClassRegistry registry;
    registry.add<Counted<0>>().add<Counted<1>>();
    EXPECT_EQ(built_counts[0], 0);
    EXPECT_EQ(built_counts[1], 0);

    const engine::ClassInfo* a = registry.find("CountedA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "CountedA");
    ASSERT_NE(a->field("value"), nullptr);
    EXPECT_EQ(built_counts[0], 1);
    EXPECT_EQ(built_counts[1], 0);
    // Once per process, however many registries name it.
    EXPECT_EQ(registry.find("CountedA"), a);
    engine::ClassRegistry other;
    other.add<Counted<0>>();
    EXPECT_EQ(other.find("CountedA"), a);
    EXPECT_EQ(built_counts[0], 1);
    EXPECT_EQ(registry.find("Missing"), nullptr);
}

TEST(ClassRegistry, KeepsTheFirstOfANameAndListsAllInOrder) {
    engine::ClassRegistry registry;
    engine::ClassInfo own;
    own.name = "CountedB";
    registry.add(own);
    registry.add<Counted<1>>().add<Counted<0>>().add<Undescribed>();
    EXPECT_EQ(registry.find("CountedB"), &own);
    const auto all = registry.all();
    // Four entries were added, but Counted<1> shares its name with own and came later, so three
    // remain.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], &own);
    EXPECT_EQ(all[1]->name, "CountedA");
    EXPECT_EQ(all[2]->name, "(undescribed)");
    EXPECT_NE(registry.find("(undescribed)"), nullptr);
}

}  // namespace
