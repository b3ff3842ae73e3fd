#pragma once
// The ad placements: where in the game an ad is shown. The integer is what crosses the ad
// layer's boundary, so the values are fixed.

#include <array>
#include <string_view>
#include <utility>

namespace game {

enum class AdPlacement : int {
    Default = 27,
    MainMenu = 1,
    SelectionScene = 2,
    FinalScene = 3,
    OnSuccess = 4,
    OnFailure = 5,
    OnPause = 6,
    StoreScene = 7,
    Gameplay = 8,
    MidScene1 = 9,
    MidScene2 = 10,
    MidScene3 = 11,
    AppExit = 12,
    LoadingScene1 = 13,
    LoadingScene2 = 14,
    onReward = 15,
};

constexpr std::array<std::pair<AdPlacement, std::string_view>, 16> enum_entries(AdPlacement) {
    return {{{AdPlacement::Default, "Default"},
             {AdPlacement::MainMenu, "MainMenu"},
             {AdPlacement::SelectionScene, "SelectionScene"},
             {AdPlacement::FinalScene, "FinalScene"},
             {AdPlacement::OnSuccess, "OnSuccess"},
             {AdPlacement::OnFailure, "OnFailure"},
             {AdPlacement::OnPause, "OnPause"},
             {AdPlacement::StoreScene, "StoreScene"},
             {AdPlacement::Gameplay, "Gameplay"},
             {AdPlacement::MidScene1, "MidScene1"},
             {AdPlacement::MidScene2, "MidScene2"},
             {AdPlacement::MidScene3, "MidScene3"},
             {AdPlacement::AppExit, "AppExit"},
             {AdPlacement::LoadingScene1, "LoadingScene1"},
             {AdPlacement::LoadingScene2, "LoadingScene2"},
             {AdPlacement::onReward, "onReward"}}};
}

// The placement's name ("MidScene1"), or an empty view for a number that names none.
constexpr std::string_view placement_name(int placeHolder) {
    for (const auto& [value, name] : enum_entries(AdPlacement{}))
        if (int(value) == placeHolder) return name;
    return {};
}

}  // namespace game
