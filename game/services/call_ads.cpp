/*
 * Passes each button press on to the live AdsManager singleton and does nothing while there is
 * none. The rewarded request is the one with a way back: the panel hands itself over as the
 * listener, and a call to RewardedVideoComplete then puts the reward message into the panel's
 * text.
 */
#include "game/services/call_ads.h"

#include "game/services/ads_manager.h"

namespace game {

void CallAds::describe(engine::ClassBuilder<CallAds>& c) {
    c.field("rewardText", &CallAds::rewardText).required()
        .method("CallIntAd", &CallAds::CallIntAd)
        .method("CallRewardedAd", &CallAds::CallRewardedAd)
        .method("CallBannerAd", &CallAds::CallBannerAd)
        .method("CallBigBannerAd", &CallAds::CallBigBannerAd)
        .method("CallTestEvent", &CallAds::CallTestEvent)
        .method("RewardedVideoComplete", &CallAds::RewardedVideoComplete);
}

void CallAds::CallIntAd() {
    // The placement goes over as a plain int, here and in the two banner calls.
    if (AdsManager::Instance) AdsManager::Instance->SHOW_INTERTITIAL(int(AdPlacement::MainMenu));
}

void CallAds::CallRewardedAd() {
    if (AdsManager::Instance) AdsManager::Instance->CallRewardedAd(this);
}

void CallAds::CallBannerAd() {
    if (AdsManager::Instance) AdsManager::Instance->SHOW_BANNER(int(AdPlacement::SelectionScene));
}

void CallAds::CallBigBannerAd() {
    if (AdsManager::Instance) AdsManager::Instance->SHOW_BANNER(int(AdPlacement::OnFailure));
}

void CallAds::CallTestEvent() {
    if (AdsManager::Instance) AdsManager::Instance->TestEvent();
}

void CallAds::RewardedVideoComplete() {
    if (rewardText) rewardText->text = std::string(reward_text);
}

}  // namespace game
