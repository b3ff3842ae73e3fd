#pragma once
// AdsManager: the game's one gateway to advertising, kept alive across scenes (a later copy
// destroys its own object). It starts the ad network and the analytics service, keeps an
// interstitial and a rewarded video loaded for placement Default, and shows interstitials,
// banners and rewarded videos at the placement a caller names. Callers test Instance first;
// without a manager (or without an ad network) every ad step is skipped and nothing else
// changes.
//
// The network starts only once the player's consent answer is known, with that answer: at
// the manager's first frame when it is stored, otherwise when the consent dialog reports it
// (ConsentGiven). Until then nothing is requested.

#include "engine/core/component.h"
#include "game/services/ad_placement.h"
#include "sdk/ads/ad_network.h"
#include "sdk/analytics/analytics.h"

#include <future>
#include <memory>
#include <optional>
#include <string_view>

namespace game {

class AdsManager final : public engine::Component {
public:
    static constexpr std::string_view class_name = "AdsManager";
    static void describe(engine::ClassBuilder<AdsManager>& c);

    static inline engine::Ref<AdsManager> Instance;
    // Told when a rewarded video completes: a component that is an IRewardedVideoListener.
    static inline engine::Ref<engine::Component> RewardedcallbackObj;

    // An interstitial at the placement (an AdPlacement value), when the network has one.
    void SHOW_INTERTITIAL(int placeHolder);
    void CallInterstitialAd(int placeHolder) { SHOW_INTERTITIAL(placeHolder); }
    // A fresh banner view at the placement; the one shown before is hidden and dropped.
    void SHOW_BANNER(int placeHolder);
    void CallBannerAd(int placeHolder) { SHOW_BANNER(placeHolder); }
    // Hides the current banner view; it stays the current one.
    void HIDE_BANNER();
    void HIDE_ALL_ADS();
    // Loads for placement Default; the argument (a placement an event delivers) is ignored.
    void LOAD_INTERSTITIAL(int p);
    void LOAD_REWARDED();
    void SHOW_REWARDED(int placeHolder);
    // Shows a rewarded video at onReward and makes `callingScript` the one rewarded, when it
    // is an IRewardedVideoListener (none when it is not; unchanged when null). With none
    // available, asks for one and tells the player so in a toast.
    void CallRewardedAd(engine::Component* callingScript);
    void internalRewardedComplete(int p);
    // The network is initialised: one interstitial and one rewarded video are asked for.
    void InitialiseAds();
    // Sends the analytics test event "TestEvents" / "Test" / "T".
    void TestEvent();

    // The consent dialog's answer (yes, or no / declined): starts the network with it, or
    // passes a changed answer on.
    void ConsentGiven(bool consent);

    static constexpr std::string_view no_video_text = "No Video is Availble, Please Try Later.";

protected:
    void on_create() override;
    void on_activate() override;
    void on_start() override;
    void on_deactivate() override;

private:
    engine::Routine AnalyticsCheck();
    sdk::AdNetwork* network(std::string_view what) const;
    bool known_placement(std::string_view operation, int placeHolder) const;
    void subscribe();
    void unsubscribe();
    void showToast(std::string_view text) const;

    std::unique_ptr<sdk::AdBanner> banner_;  // the current banner view
    std::optional<bool> consent_;            // what the network was started with
    std::shared_future<sdk::DependencyStatus> check_;
    sdk::AdNetwork* subscribed_to_ = nullptr;
    sdk::AdSubscription load_failed_ = 0, closed_ = 0, initialised_ = 0, rewarded_ = 0;
};

}  // namespace game
