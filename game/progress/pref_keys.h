#pragma once
// The saved-progress keys, written exactly as stored: each constant is named by its key's text,
// spaces and trailing underscores included, so a search for a key finds every use.

#include <string>
#include <string_view>

namespace game::keys {

inline constexpr std::string_view CoinsGame = "CoinsGame";              // int, coin balance
inline constexpr std::string_view LevelsUnlocked = "LevelsUnlocked";    // int, 1 to 10
inline constexpr std::string_view Player_Position = "Player_Position";  // int, ladder places, 0 to 9
inline constexpr std::string_view Cars = "Cars";                        // int, cars unlocked by progress
inline constexpr std::string_view carSaved = "carSaved";                // string, one digit per bought car
inline constexpr std::string_view Tutorial_ = "Tutorial_";              // int, 1 once the tutorial is done
inline constexpr std::string_view PlayedLevelsCount = "PlayedLevelsCount";  // int, rate-us considerations
inline constexpr std::string_view isShowRateUs = "isShowRateUs";            // boolean preference
inline constexpr std::string_view RateClicked = "RateClicked";              // int
inline constexpr std::string_view IsFirsttime = "IsFirsttime";              // int
inline constexpr std::string_view Screenshot = "Screenshot";                // int, next screenshot number
inline constexpr std::string_view showConsent = "showConsent";              // int
inline constexpr std::string_view setConsent = "setConsent";                // int
inline constexpr std::string_view Coming_From_OtherScene = "Coming_From_OtherScene";  // int

// The best-time key of a level: its scene's build index in decimal, then " race_Time" (float).
inline std::string best_time_key(int build_index) { return std::to_string(build_index) + " race_Time"; }

}  // namespace game::keys
