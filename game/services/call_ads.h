#pragma once
// CallAds: the ad test panel. Its buttons drive the ad manager; it is the listener of the
// rewarded videos it asks for, and reports a reward in `rewardText`.

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "game/services/rewarded_video_listener.h"

namespace game {

class CallAds final : public engine::Component, public IRewardedVideoListener {
public:
    static constexpr std::string_view class_name = "CallAds";
    static void describe(engine::ClassBuilder<CallAds>& c);

    static constexpr std::string_view reward_text = "Reward Given via Listener";

    engine::Ref<engine::Text> rewardText;

    void CallIntAd();         // an interstitial at MainMenu
    void CallRewardedAd();    // a rewarded video, with this panel as the listener
    void CallBannerAd();      // the banner at SelectionScene
    void CallBigBannerAd();   // the banner at OnFailure
    void CallTestEvent();     // the ad manager's analytics test event
    void RewardedVideoComplete() override;
};

}  // namespace game
