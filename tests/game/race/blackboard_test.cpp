/*
 * Checks the race's shared static state from two sides. The first test raises flags, calls Reset()
 * and sorts the fields into cleared and kept; the second finds fields through the engine's class
 * information and passes a value through one of them. Statics outlive a test, so what is written
 * here stays in the process until something writes it again.
 */
#include "game/race/game_manager.h"
#include "game/race/trigger_system.h"

#include <gtest/gtest.h>

namespace {

using game::GameManager;

// A restart clears exactly the race's one-shot flags, the prompts it lists and the clock.
TEST(Blackboard, ResetClearsExactlyTheListedFields) {
    // Everything starts out true or non-zero, so a field that Reset() skips can't pass for one it
    // cleared.
    GameManager::GameOver = GameManager::Give_Boost = GameManager::Update_Meter = GameManager::GameStart = true;
    GameManager::Early_Shift = GameManager::Perfect_Shift = GameManager::Late_Shift = true;
    GameManager::Perfect_Prompt = GameManager::Late_Prompt = GameManager::ChangeGear = true;
    game::TriggerSystem::Timer = true;
    GameManager::Early_Prompt = GameManager::Get_Ready = GameManager::DontShowPop = true;
    GameManager::Car_Index = 4;
    GameManager::Enemy_Index = 2;
    GameManager::RatePopUpCounter = 2;

    GameManager::Reset();

    for (bool cleared : {GameManager::GameOver, GameManager::Give_Boost, GameManager::Update_Meter,
                         GameManager::GameStart, GameManager::Early_Shift, GameManager::Perfect_Shift,
                         GameManager::Late_Shift, GameManager::Perfect_Prompt, GameManager::Late_Prompt,
                         GameManager::ChangeGear, game::TriggerSystem::Timer})
        EXPECT_FALSE(cleared);
    // A Reset() that wiped the whole class would fail here.
    EXPECT_TRUE(GameManager::Early_Prompt);
    EXPECT_TRUE(GameManager::Get_Ready);
    EXPECT_TRUE(GameManager::DontShowPop);
    EXPECT_EQ(GameManager::Car_Index, 4);
    EXPECT_EQ(GameManager::Enemy_Index, 2);
    EXPECT_EQ(GameManager::RatePopUpCounter, 2);
}

// Automation reads and sets the statics by name.
TEST(Blackboard, StaticsAreReachableByName) {
    const auto& info = engine::class_info<GameManager>();
    for (const char* name : {"GM", "UC", "Car_Index", "Enemy_Index", "_target", "GameStart", "Update_Meter", "GameOver",
                             "Give_Boost", "Early_Shift", "Perfect_Shift", "Late_Shift", "Get_Ready", "Early_Prompt",
                             "Perfect_Prompt", "Late_Prompt", "ChangeGear", "RatePopUpCounter", "DontShowPop"})
        EXPECT_NE(info.static_field(name), nullptr) << name;
    engine::ReadContext ctx;
    // read() stores into the static itself and write() makes a Value from it, so 7 has to appear
    // in the C++ variable and in the value handed back.
    ASSERT_TRUE(info.static_field("Enemy_Index")->read(7, ctx));
    EXPECT_EQ(GameManager::Enemy_Index, 7);
    EXPECT_EQ(info.static_field("Enemy_Index")->write(), engine::Value(7));
}

}  // namespace
