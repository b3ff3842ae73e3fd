#include "game/fx/auto_type.h"

#include "engine/core/world.h"
#include "tests/support/error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The label's text each time it changes, with the frame (counted from the script's start).
class Typewriter : public ::testing::Test {
protected:
    std::vector<std::pair<int, std::string>> record(const engine::Text& label, int frames, float seconds) {
        std::vector<std::pair<int, std::string>> changes;
        std::string last = label.text;
        for (int k = 0; k < frames; ++k) {
            world.step(seconds);
            if (label.text != last) changes.emplace_back(k, last = label.text);
        }
        return changes;
    }

    engine::World world;
};

// A at once, B 0.03 s later, cleared 1.03 s after B, C at once, cleared 1.03 s later.
TEST_F(Typewriter, AutoTypeShowsALineAtATimeThenRunsItsEnd) {
    engine::GameObject& label_object = world.create("Story");
    auto& label = label_object.add_component<engine::Text>();
    label.text = "old";
    engine::GameObject& next = world.create("Next");
    next.set_active(false);
    auto& story = world.create("Typer").add_component<game::AutoType>();
    story.txt = &label;
    story.story = {"AB", "C"};
    story.Fade_Obj = &next;

    const auto changes = record(label, 300, 0.01f);
    EXPECT_THAT(changes, ElementsAre(Pair(0, "A"), Pair(3, "AB"), Pair(106, "C"), Pair(209, "")));
    EXPECT_TRUE(next.active_self());
}

TEST_F(Typewriter, AutoTypeEndsWithoutAnObjectToShow) {
    auto& label = world.create("Story").add_component<engine::Text>();
    auto& story = world.create("Typer").add_component<game::AutoType>();
    story.txt = &label;
    story.story = {"x"};
    story.Next_Line_Wait = 0.5f;
    EXPECT_THAT(record(label, 100, 0.01f), ElementsAre(Pair(0, "x"), Pair(53, "")));
}

// A story with no label to type into still ends: the win goes to the director (here there is
// none, which is reported) and the fade object is shown.
TEST_F(Typewriter, AutoTypeWithoutATextStillRunsItsEnd) {
    engine::GameObject& next = world.create("Next");
    next.set_active(false);
    auto& story = world.create("Typer").add_component<game::AutoType>();
    story.story = {"AB"};
    story.WinTrigger = true;
    story.Fade_Obj = &next;
    test::ErrorLog errors;
    for (int k = 0; k < 200; ++k) world.step(0.01f);
    EXPECT_TRUE(next.active_self());
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_NE(errors.lines[0].find("txt is not set"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[1].find("no race director"), std::string::npos) << errors.lines[1];
}

TEST(Utf8Characters, SplitsCodePointsAndKeepsBrokenBytesApart) {
    EXPECT_THAT(game::utf8_characters("a\xD8\xB3\xE2\x82\xAC" "b"), ElementsAre("a", "\xD8\xB3", "\xE2\x82\xAC", "b"));
    EXPECT_THAT(game::utf8_characters("\xD8z"), ElementsAre("\xD8", "z"));  // lead byte without its follower
    EXPECT_TRUE(game::utf8_characters("").empty());
}

class AutoTypeOrgTest : public Typewriter {
protected:
    AutoTypeOrgTest() {
        card.set_active(false);
        label = &card.add_component<engine::Text>();
        typer = &card.add_component<game::AutoType_Org>();
        typer->story = {"AB", "C"};
    }
    engine::GameObject& card = world.create("Card");
    engine::Text* label = nullptr;
    game::AutoType_Org* typer = nullptr;
};

// 0.075 s a character; a finished line gets " \n" and the next line's first letter at once.
TEST_F(AutoTypeOrgTest, KeepsEveryLineAndEndsWithALineBreak) {
    card.set_active(true);
    EXPECT_EQ(typer->txt.get(), label);
    EXPECT_EQ(label->text, "A");
    EXPECT_THAT(record(*label, 20, 0.025f), ElementsAre(Pair(2, "AB"), Pair(5, "AB \nC"), Pair(8, "AB \nC \n")));
}

TEST_F(AutoTypeOrgTest, DeactivatingClearsAndReactivatingStartsAgain) {
    card.set_active(true);
    record(*label, 4, 0.025f);
    EXPECT_EQ(label->text, "AB");
    card.set_active(false);
    EXPECT_EQ(label->text, "");
    record(*label, 10, 0.025f);
    EXPECT_EQ(label->text, "");
    card.set_active(true);
    EXPECT_EQ(label->text, "A");
    record(*label, 9, 0.025f);
    EXPECT_EQ(label->text, "AB \nC \n");
}

}  // namespace
