/*
 * Applies the progress rules directly to the preference store, which holds the state they share;
 * ScreenshotNumbers also keeps its next number in memory. The functions read an old value with a
 * default for a fresh save and write the new one. complete_level and buy_car gather their writes
 * in a Batch so that they are saved together.
 */
#include "game/progress/progress.h"

#include "engine/log/log.h"
#include "game/progress/pref_keys.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace game {

namespace {

// Level scenes are named by their level number.
std::optional<int> level_number(std::string_view scene_name) {
    int level = 0;
    const char* end = scene_name.data() + scene_name.size();
    const auto [stop, error] = std::from_chars(scene_name.data(), end, level);
    // The whole name must be a number: "10" gives 10, while "3b" stops at the b and "Menu" fails
    // at once, so both give none.
    if (scene_name.empty() || error != std::errc() || stop != end) return std::nullopt;
    return level;
}

}  // namespace

void complete_level(engine::PrefStore& prefs, std::string_view active_scene_name) {
    const int unlocked = prefs.get_int(keys::LevelsUnlocked, 1);
    const std::optional<int> level = level_number(active_scene_name);
    if (!level) {
        engine::log::info("level completion: scene \"{}\" is not a level number; no progress changed",
                          active_scene_name);
        return;
    }
    // With 3 unlocked, finishing "3" goes on and "2" returns. With 10 unlocked even "10" returns,
    // so this function does not raise LevelsUnlocked past 10.
    if (*level != unlocked || unlocked > 9) return;
    engine::log::info("And the Value is = {}", *level);
    engine::PrefStore::Batch unlock(prefs);
    prefs.set_int(keys::LevelsUnlocked, *level + 1);
    prefs.set_int(keys::Player_Position, prefs.get_int(keys::Player_Position, 0) + 1);
    prefs.set_int(keys::Cars, prefs.get_int(keys::Cars, 1) + 1);
}

void pay_win_coins(engine::PrefStore& prefs, bool has_coins_label, int coins) {
    if (!has_coins_label) return;
    prefs.set_int(keys::CoinsGame, prefs.get_int(keys::CoinsGame, 0) + coins);
}

bool buy_car(engine::PrefStore& prefs, int car_index, int price) {
    // "carSaved" holds one digit per car: a wider index would read back as other cars.
    if (car_index < 0 || car_index > 9) {
        engine::log::error("buy_car: car index {} is not a single digit; nothing bought", car_index);
        return false;
    }
    engine::PrefStore::Batch purchase(prefs);
    prefs.set_int(keys::CoinsGame, prefs.get_int(keys::CoinsGame, 0) - price);
    // The default "0" keeps car 0 owned after the first purchase: buying car 3 on a fresh save
    // stores "03".
    prefs.set_string(keys::carSaved, prefs.get_string(keys::carSaved, "0") + std::to_string(car_index));
    return true;
}

std::vector<bool> owned_cars(const engine::PrefStore& prefs, int car_count) {
    std::vector<bool> owned(static_cast<std::size_t>(std::max(car_count, 0)), false);
    const std::string saved = prefs.get_string(keys::carSaved, "0");
    for (std::size_t position = 0; position < saved.size(); ++position) {
        const char c = saved[position];
        if (c < '0' || c > '9') {
            engine::log::info("owned cars: \"carSaved\" has {:?} at position {}, not a digit; skipped", c,
                              position);
            continue;
        }
        const int car = c - '0';
        // Keeps the index inside the vector: with 5 cars a stored 7 is skipped. A negative
        // car_count gives an empty vector, and then each digit ends here.
        if (car >= car_count) {
            engine::log::info(
                "owned cars: \"carSaved\" has {:?} at position {}, but there are only {} cars; skipped", c,
                position, car_count);
            continue;
        }
        owned[static_cast<std::size_t>(car)] = true;
    }
    return owned;
}

BestTime record_best_time(engine::PrefStore& prefs, int build_index, float race_time) {
    const std::string key = keys::best_time_key(build_index);
    // The 30 is only the mark to beat on a fresh save. A first race of 34 s is not stored, and the
    // read below, with its own default, then shows 0.
    if (race_time < prefs.get_float(key, 30.0f)) {
        prefs.set_float(key, race_time);
        return {race_time, true};
    }
    return {prefs.get_float(key, 0.0f), false};
}

void finish_tutorial(engine::PrefStore& prefs) { prefs.set_int(keys::Tutorial_, 1); }

ScreenshotNumbers::ScreenshotNumbers(engine::PrefStore& prefs)
    : prefs_(prefs), next_(prefs.get_int(keys::Screenshot, 1)) {}

int ScreenshotNumbers::take() {
    const int number = next_;
    ++next_;
    prefs_.set_int(keys::Screenshot, next_);
    return number;
}

}  // namespace game
