#pragma once
// The rules that change the saved progress: unlocking levels, coins, bought cars, best times, the
// tutorial and screenshot numbers. The screens that run them decide when; the rules live here.

#include "engine/prefs/pref_store.h"

#include <string_view>
#include <vector>

namespace game {

// Coins paid for a won level; scenes do not change it.
inline constexpr int coins_to_win = 200;

// Level completion: when the active scene is the highest unlocked level and that is at most 9,
// unlocks the next level and adds one ladder place and one car, saved together. Replaying an earlier level, or
// finishing level 10, changes nothing; so does a scene whose name is not a level number.
void complete_level(engine::PrefStore& prefs, std::string_view active_scene_name);

// A won level pays `coins` only when its scene shows a coins label.
void pay_win_coins(engine::PrefStore& prefs, bool has_coins_label, int coins = coins_to_win);

// Takes the price off the coins and appends the car's digit to "carSaved", saved together. Car indices are single
// digits; any other index is refused with an error line and changes nothing (returns false).
bool buy_car(engine::PrefStore& prefs, int car_index, int price);

// Which of `car_count` cars are bought, from "carSaved" (absent: "0", so car 0 is always owned).
// A character that is not a digit, or a digit that names no car, is skipped with an info line.
std::vector<bool> owned_cars(const engine::PrefStore& prefs, int car_count);

struct BestTime {
    float shown = 0;      // the best time to display
    bool is_new = false;  // this race set it
};

// A race time below the stored best (30 s when none) is stored and shown; otherwise the stored
// best is shown, or 0 when there is none.
BestTime record_best_time(engine::PrefStore& prefs, int build_index, float race_time);

// The player has crossed the finish line of the tutorial.
void finish_tutorial(engine::PrefStore& prefs);

// Screenshot file numbers: "Screenshot" is read once, when the screenshot script starts (1 when
// absent); every capture takes the current number and saves the next.
class ScreenshotNumbers {
public:
    explicit ScreenshotNumbers(engine::PrefStore& prefs);
    int take();

private:
    engine::PrefStore& prefs_;
    int next_;
};

}  // namespace game
