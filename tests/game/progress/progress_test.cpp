/*
 * Exercises the saved-progress functions against an in-memory preference store, checking both the
 * values they return and the keys they leave behind. Tests seed the store, call a function, then
 * read the keys directly, often with a fallback that differs from the expected value so that an
 * absent key fails too. A log observer captures messages along with the unlocked level at that
 * instant, which lets a test check the order of logging and writing. Several tests make a series
 * of calls on one store, so later expectations build on earlier writes.
 */
#include "game/progress/progress.h"

#include "engine/log/log.h"
#include "game/progress/pref_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::PrefStore;

// Records the info lines logged while it lives, with "LevelsUnlocked" as it was at that moment.
class LogCapture {
public:
    // Registers this object's address as the log observer. The destructor clears the observer
    // instead of restoring an earlier one, so two captures must not overlap.
    explicit LogCapture(const PrefStore& prefs) : prefs_(prefs) { engine::log::set_observer(&record, this); }
    ~LogCapture() { engine::log::set_observer(nullptr, nullptr); }
    // A copy would not be the registered observer, yet its destructor would still unregister the
    // original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        // Tells error lines from info lines, as both kinds are recorded.
        bool is_error;
        std::string text;
        int levels_unlocked;
    };
    std::vector<Line> lines;

private:
    static void record(bool is_error, std::string_view text, void* user) {
        auto* self = static_cast<LogCapture*>(user);
        // The store is read inside the callback, before the logging code carries on. -1 means the
        // key was absent at that moment.
        self->lines.push_back({is_error, std::string(text), self->prefs_.get_int(keys::LevelsUnlocked, -1)});
    }
    const PrefStore& prefs_;
};

class Progress : public testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each one starts with an empty
    // store; loops inside a test share it.
    std::unique_ptr<PrefStore> prefs = PrefStore::open_in_memory();
};

TEST_F(Progress, FirstStartUsesTheDefaults) {
    EXPECT_EQ(owned_cars(*prefs, 10),
              (std::vector<bool>{true, false, false, false, false, false, false, false, false, false}));
    // One level unlocked: completing level 1 advances from the defaults 1, 0 and 1.
    complete_level(*prefs, "1");
    EXPECT_EQ(prefs->get_int(keys::LevelsUnlocked, 0), 2);
    EXPECT_EQ(prefs->get_int(keys::Player_Position, -1), 1);
    EXPECT_EQ(prefs->get_int(keys::Cars, 0), 2);
    // No coins yet: a purchase goes below zero from 0.
    ASSERT_TRUE(buy_car(*prefs, 1, 300));
    // The fallback 99 would show up if nothing had been written. The price alone is subtracted: 0
    // - 300.
    EXPECT_EQ(prefs->get_int(keys::CoinsGame, 99), -300);
}

TEST_F(Progress, CompletingTheHighestUnlockedLevelUnlocksTheNext) {
    prefs->set_int(keys::LevelsUnlocked, 3);
    prefs->set_int(keys::Player_Position, 2);
    prefs->set_int(keys::Cars, 3);
    LogCapture log(*prefs);

    complete_level(*prefs, "3");
    EXPECT_EQ(prefs->get_int(keys::LevelsUnlocked, 0), 4);
    EXPECT_EQ(prefs->get_int(keys::Player_Position, 0), 3);
    EXPECT_EQ(prefs->get_int(keys::Cars, 0), 4);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "And the Value is = 3");
    // The captured 3 is the value before the unlock, while the store reads 4 once the call
    // returns.
    EXPECT_EQ(log.lines[0].levels_unlocked, 3) << "the line is logged before anything is written";

    // Level 2 is below the 4 now unlocked, so nothing advances and no second line is logged.
    complete_level(*prefs, "2");  // replaying an earlier level
    EXPECT_EQ(prefs->get_int(keys::LevelsUnlocked, 0), 4);
    EXPECT_EQ(prefs->get_int(keys::Player_Position, 0), 3);
    EXPECT_EQ(prefs->get_int(keys::Cars, 0), 4);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(Progress, LevelNineUnlocksTheLastLevelAndLevelTenChangesNothing) {
    // Only the unlocked level is seeded; the position and cars therefore advance from their
    // defaults 0 and 1.
    prefs->set_int(keys::LevelsUnlocked, 9);
    complete_level(*prefs, "9");
    EXPECT_EQ(prefs->get_int(keys::LevelsUnlocked, 0), 10);
    EXPECT_EQ(prefs->get_int(keys::Player_Position, 0), 1);
    EXPECT_EQ(prefs->get_int(keys::Cars, 0), 2);

    // Level 10 does equal the unlocked level here, so it is the upper limit, not a mismatch, that
    // stops the writes.
    complete_level(*prefs, "10");
    EXPECT_EQ(prefs->get_int(keys::LevelsUnlocked, 0), 10);
    EXPECT_EQ(prefs->get_int(keys::Player_Position, 0), 1);
    EXPECT_EQ(prefs->get_int(keys::Cars, 0), 2);
}

TEST_F(Progress, ScenesThatAreNotTheUnlockedLevelWriteNothing) {
    struct Case {
        const char* scene;
        bool is_number;
    };
    // With an empty store the unlocked level is 1, so the integers here miss it silently. Text
    // that is not wholly an integer gets an info line: "1a" is not read as 1, surrounding spaces
    // are not trimmed, and 99999999999 is too large for a 32-bit int.
    const Case cases[] = {{"2", true},     {"4", true},    {"0", true},       {"-1", true},
                          {"Menu", false}, {"1a", false},  {"", false},       {" 1", false},
                          {"1 ", false},   {"1.0", false}, {"Level1", false}, {"99999999999", false}};
    for (const Case& c : cases) {
        LogCapture log(*prefs);
        complete_level(*prefs, c.scene);
        EXPECT_TRUE(prefs->entries().empty()) << "scene \"" << c.scene << "\"";
        if (c.is_number) {
            EXPECT_TRUE(log.lines.empty()) << "scene \"" << c.scene << "\"";
        } else {
            ASSERT_EQ(log.lines.size(), 1u) << "scene \"" << c.scene << "\"";
            EXPECT_FALSE(log.lines[0].is_error);
            EXPECT_NE(log.lines[0].text.find("\"" + std::string(c.scene) + "\""), std::string::npos)
                << log.lines[0].text;
        }
    }
}

TEST_F(Progress, WinCoinsArePaidOnlyWithACoinsLabel) {
    pay_win_coins(*prefs, false);
    // Checks for the key itself, since a stored 0 would also be a write.
    EXPECT_FALSE(prefs->has_key(keys::CoinsGame));
    pay_win_coins(*prefs, true);
    EXPECT_EQ(prefs->get_int(keys::CoinsGame, 0), 200);
    pay_win_coins(*prefs, true);
    EXPECT_EQ(prefs->get_int(keys::CoinsGame, 0), 400);
    pay_win_coins(*prefs, false);
    EXPECT_EQ(prefs->get_int(keys::CoinsGame, 0), 400);
}

TEST_F(Progress, BuyingCarsAppendsTheirDigitsAndTakesThePrice) {
    prefs->set_int(keys::CoinsGame, 5000);
    ASSERT_TRUE(buy_car(*prefs, 3, 1200));
    ASSERT_TRUE(buy_car(*prefs, 7, 2500));
    // Car 0 is owned by default, so the first purchase appends to "0": "0", "03", "037". The coins
    // go 5000 - 1200 - 2500 = 1300.
    EXPECT_EQ(prefs->get_string(keys::carSaved, ""), "037");
    EXPECT_EQ(prefs->get_int(keys::CoinsGame, 0), 1300);
    EXPECT_EQ(owned_cars(*prefs, 8),
              (std::vector<bool>{true, false, false, true, false, false, false, true}));
}

TEST_F(Progress, ACarIndexThatIsNotOneDigitIsRefused) {
    // A car is saved as a single character, so 10 would read back as cars 1 and 0. The refusal
    // comes before any write, leaving the coins alone as well.
    for (int index : {-1, 10, 12}) {
        LogCapture log(*prefs);
        EXPECT_FALSE(buy_car(*prefs, index, 100)) << index;
        EXPECT_TRUE(prefs->entries().empty()) << index;
        ASSERT_EQ(log.lines.size(), 1u) << index;
        EXPECT_TRUE(log.lines[0].is_error);
        EXPECT_NE(log.lines[0].text.find(std::to_string(index)), std::string::npos) << log.lines[0].text;
    }
}

TEST_F(Progress, OwnedCarsSkipCharactersThatNameNoCar) {
    prefs->set_string(keys::carSaved, "0x39");
    LogCapture log(*prefs);
    // Positions count from 0. 'x' is no digit, and '9' is a digit but lies beyond the 5 cars asked
    // for; the valid 3 between them still counts.
    EXPECT_EQ(owned_cars(*prefs, 5), (std::vector<bool>{true, false, false, true, false}));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].text.find("'x' at position 1"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[1].text.find("'9' at position 3"), std::string::npos) << log.lines[1].text;

    prefs->set_string(keys::carSaved, "");
    EXPECT_EQ(owned_cars(*prefs, 3), (std::vector<bool>{false, false, false}));
    prefs->set_string(keys::carSaved, "1");
    // A count of zero or less gives an empty list.
    EXPECT_TRUE(owned_cars(*prefs, 0).empty());
    EXPECT_TRUE(owned_cars(*prefs, -4).empty());
}

TEST_F(Progress, TheBestTimeIsTheLowestBelowThirtySeconds) {
    EXPECT_EQ(keys::best_time_key(3), "3 race_Time");
    EXPECT_EQ(keys::best_time_key(12), "12 race_Time");

    struct Race {
        int build_index;
        float time;
        float shown;
        bool is_new;
        float stored;  // 0: the key stays absent
    };
    // Order matters, as the rows share one store: build index 3 goes 28.5, stays there through 29
    // and an equal 28.5, then drops to 27.25. Index 4 keeps its own best and is still unset when
    // 29.9 arrives.
    const Race races[] = {
        {3, 28.5f, 28.5f, true, 28.5f},   // a first race under 30 s sets the best
        {4, 31.0f, 0.0f, false, 0.0f},    // a first race over 30 s stores nothing and shows 0
        {5, 30.0f, 0.0f, false, 0.0f},    // 30 s is not below the 30 s default
        {3, 29.0f, 28.5f, false, 28.5f},  // a slower race keeps the best
        {3, 28.5f, 28.5f, false, 28.5f},  // as does an equal one
        {3, 27.25f, 27.25f, true, 27.25f}, {4, 29.9f, 29.9f, true, 29.9f},
    };
    for (const Race& race : races) {
        const BestTime best = record_best_time(*prefs, race.build_index, race.time);
        const std::string key = keys::best_time_key(race.build_index);
        // Exact float comparison works because times are handed through and stored without
        // arithmetic.
        EXPECT_EQ(best.shown, race.shown) << key << " after " << race.time;
        EXPECT_EQ(best.is_new, race.is_new) << key << " after " << race.time;
        if (race.stored == 0.0f) {
            EXPECT_FALSE(prefs->has_key(key)) << key;
        } else {
            EXPECT_EQ(prefs->get_float(key, 0.0f), race.stored) << key;
        }
    }
}

TEST_F(Progress, FinishingTheTutorialIsSaved) {
    finish_tutorial(*prefs);
    EXPECT_EQ(prefs->get_int(keys::Tutorial_, 0), 1);
}

TEST_F(Progress, ScreenshotNumbersCountOnAcrossScripts) {
    {
        ScreenshotNumbers numbers(*prefs);
        EXPECT_EQ(numbers.take(), 1);
        EXPECT_EQ(numbers.take(), 2);
        // The store holds the next number to hand out, not the last one used, so a new object
        // carries on at 3.
        EXPECT_EQ(prefs->get_int(keys::Screenshot, 0), 3);
    }
    ScreenshotNumbers later(*prefs);
    EXPECT_EQ(later.take(), 3);
    // The number is read once, when the script starts.
    prefs->set_int(keys::Screenshot, 50);
    // The count kept in memory wins: 4 is taken, and 5 then overwrites the 50.
    EXPECT_EQ(later.take(), 4);
    EXPECT_EQ(prefs->get_int(keys::Screenshot, 0), 5);
}

}  // namespace
}  // namespace game
