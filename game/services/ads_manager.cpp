/*
 * Routes the game's ad requests to the ad network service and starts that network once a consent
 * answer exists. on_activate subscribes to the network's events, on_start or the consent dialog
 * then calls ConsentGiven, and the initialised event leads to InitialiseAds, which asks for the
 * first interstitial and rewarded video. From then on the load-failed and closed events request
 * the next interstitial. Rewarded videos take a separate path: CallRewardedAd picks the listener
 * and subscribes, and internalRewardedComplete pays out. A parallel start-up routine checks the
 * analytics dependencies.
 */
#include "game/services/ads_manager.h"

#include "engine/core/singleton.h"
#include "engine/log/log.h"
#include "game/services/consent_script.h"
#include "game/services/rewarded_video_listener.h"
#include "sdk/toast/toast.h"

#include <chrono>
#include <string>

namespace game {

namespace {
// The placements this file uses itself, as the plain integers the network interface takes.
constexpr int Default = int(AdPlacement::Default);
constexpr int onReward = int(AdPlacement::onReward);
}  // namespace

void AdsManager::describe(engine::ClassBuilder<AdsManager>& c) {
    // on_start starts AnalyticsCheck by its name, so the string registered here and the one used
    // there must stay the same.
    c.static_field("Instance", &Instance)
        .method("SHOW_INTERTITIAL", &AdsManager::SHOW_INTERTITIAL)
        .method("CallInterstitialAd", &AdsManager::CallInterstitialAd)
        .method("SHOW_BANNER", &AdsManager::SHOW_BANNER)
        .method("CallBannerAd", &AdsManager::CallBannerAd)
        .method("HIDE_BANNER", &AdsManager::HIDE_BANNER)
        .method("HIDE_ALL_ADS", &AdsManager::HIDE_ALL_ADS)
        .method("LOAD_INTERSTITIAL", &AdsManager::LOAD_INTERSTITIAL)
        .method("LOAD_REWARDED", &AdsManager::LOAD_REWARDED)
        .method("SHOW_REWARDED", &AdsManager::SHOW_REWARDED)
        .method("InitialiseAds", &AdsManager::InitialiseAds)
        .method("TestEvent", &AdsManager::TestEvent)
        .routine("AnalyticsCheck", &AdsManager::AnalyticsCheck);
}

// ---- Start-up -------------------------------------------------------------------------------

void AdsManager::on_create() { engine::claim_singleton(*this, Instance); }

// A copy that is on its way out subscribes to nothing: only the one manager hears the network.
void AdsManager::on_activate() {
    if (Instance == this) subscribe();
}

// Runs for a surplus copy too, where it changes nothing: that copy never subscribed, so
// subscribed_to_ is still null. For the real manager it matters because the handlers capture this.
void AdsManager::on_deactivate() { unsubscribe(); }

// Relies on on_activate having subscribed already: ConsentGiven may initialise the network here,
// and the first loads are requested only from its initialised event.
void AdsManager::on_start() {
    if (Instance != this) return;
    // The network starts with the answer the player gave, and not before there is one.
    if (auto answer = ConsentScript::answer(world()))
        ConsentGiven(*answer);
    else
        engine::log::info("AdsManager: waiting for the player's consent answer before starting ads");
    if (auto* analytics = world().service<sdk::Analytics>()) {
        // Stored in a member because the routine reads it in later frames, after this function has
        // returned.
        check_ = analytics->check_dependencies();
        start_routine("AnalyticsCheck");
    }
}

// The check answers off the main thread; its answer is taken up here, on it.
engine::Routine AdsManager::AnalyticsCheck() {
    // A zero timeout only polls the future, so the main thread keeps running frames while the
    // check is under way.
    co_await engine::wait_until([this] { return check_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const sdk::DependencyStatus status = check_.get();
    if (status == sdk::DependencyStatus::Available) {
        // The service is looked up again instead of being kept across the wait. The returned
        // instance is not used; the call is made for its effect on the service.
        if (auto* analytics = world().service<sdk::Analytics>()) analytics->default_instance();
    } else {
        engine::log::error("AdsManager: could not resolve all analytics dependencies: {}", sdk::status_name(status));
    }
}

// The first answer initialises the network and later ones only update it. For example yes, yes, no
// gives initialise(true), then nothing, then set_consent(false). With no network consent_ stays
// empty, so a later answer still counts as the first.
void AdsManager::ConsentGiven(bool consent) {
    sdk::AdNetwork* n = network("consent");
    if (!n) return;
    if (!consent_) {
        consent_ = consent;
        engine::log::info("AdsManager: starting ads with consent {}", consent);
        n->initialise(consent);
    } else if (*consent_ != consent) {
        consent_ = consent;
        n->set_consent(consent);
    }
}

void AdsManager::InitialiseAds() {
    LOAD_INTERSTITIAL(Default);
    LOAD_REWARDED();
}

// Takes the subscriptions that last as long as the component is active. The empty name keeps the
// lookup out of the log, and the subscribed_to_ test stops a second call from doubling the
// handlers. The rewarded subscription is not taken here but by CallRewardedAd.
void AdsManager::subscribe() {
    sdk::AdNetwork* n = network("");
    if (!n || subscribed_to_) return;
    subscribed_to_ = n;
    // A failed load and a closed ad both lead to a new request, which is how an interstitial is
    // kept in stock without callers asking for one.
    load_failed_ = n->interstitial_load_failed.subscribe([this](int p) { LOAD_INTERSTITIAL(p); });
    closed_ = n->interstitial_closed.subscribe([this](int p) { LOAD_INTERSTITIAL(p); });
    initialised_ = n->initialised.subscribe([this] { InitialiseAds(); });
}

void AdsManager::unsubscribe() {
    // A network that went first (the end of the process) has no subscribers left to drop.
    sdk::AdNetwork* n = world().service<sdk::AdNetwork>();
    // The tokens mean something only to the network that issued them, hence the comparison with
    // the current service before any is handed back.
    if (subscribed_to_ && n == subscribed_to_) {
        n->interstitial_load_failed.unsubscribe(load_failed_);
        n->interstitial_closed.unsubscribe(closed_);
        n->initialised.unsubscribe(initialised_);
        n->rewarded_completed.unsubscribe(rewarded_);
    }
    // Cleared even when the network is gone; otherwise subscribe would return early at the next
    // activation and the manager would hear nothing.
    subscribed_to_ = nullptr;
    load_failed_ = closed_ = initialised_ = rewarded_ = 0;
}

// ---- Interstitials and banners --------------------------------------------------------------

void AdsManager::SHOW_INTERTITIAL(int placeHolder) {
    if (!known_placement("SHOW_INTERTITIAL", placeHolder)) return;
    sdk::AdNetwork* n = network("SHOW_INTERTITIAL");
    // With no ad ready the call simply returns, so callers must not wait for an ad to appear.
    if (n && n->interstitial_available(placeHolder)) n->show_interstitial(placeHolder);
}

void AdsManager::SHOW_BANNER(int placeHolder) {
    if (!known_placement("SHOW_BANNER", placeHolder)) return;
    sdk::AdNetwork* n = network("SHOW_BANNER");
    if (!n) return;
    // The old view is released before a new one is created, so the manager holds at most one. If
    // create_banner returns null, banner_ stays empty and HIDE_BANNER does nothing.
    if (banner_) {
        banner_->hide();
        banner_.reset();
    }
    banner_ = n->create_banner();
    if (banner_) banner_->show(placeHolder);
}

void AdsManager::HIDE_BANNER() {
    if (banner_) banner_->hide();
}

void AdsManager::HIDE_ALL_ADS() {
    // Goes through the network and leaves banner_ in place, so the next SHOW_BANNER still finds
    // the old view and replaces it.
    if (sdk::AdNetwork* n = network("HIDE_ALL_ADS")) n->hide_all();
}

// Has a parameter only so that it can take the placement the events deliver.
void AdsManager::LOAD_INTERSTITIAL(int) {
    if (sdk::AdNetwork* n = network("LOAD_INTERSTITIAL")) n->load_interstitial(Default);
}

// ---- Rewarded videos ------------------------------------------------------------------------

void AdsManager::LOAD_REWARDED() {
    if (sdk::AdNetwork* n = network("LOAD_REWARDED")) n->load_rewarded(Default);
}

void AdsManager::SHOW_REWARDED(int placeHolder) {
    if (!known_placement("SHOW_REWARDED", placeHolder)) return;
    sdk::AdNetwork* n = network("SHOW_REWARDED");
    if (n && n->rewarded_available(placeHolder)) n->show_rewarded(placeHolder);
}

void AdsManager::CallRewardedAd(engine::Component* callingScript) {
    sdk::AdNetwork* n = network("CallRewardedAd");
    if (n && n->rewarded_available(onReward)) {
        // The cast tests at run time whether the caller can be rewarded. The component reference
        // is what is stored, so that internalRewardedComplete can find out later whether the
        // caller still exists.
        if (callingScript)
            RewardedcallbackObj = dynamic_cast<IRewardedVideoListener*>(callingScript) ? callingScript : nullptr;
        // Dropped and taken again, so the manager is told exactly once.
        n->rewarded_completed.unsubscribe(rewarded_);
        // Subscribed before the video is shown, so its completion cannot arrive unheard.
        rewarded_ = n->rewarded_completed.subscribe([this](int p) { internalRewardedComplete(p); });
        SHOW_REWARDED(onReward);
        return;
    }
    // The request helps a later call only; this one ends with the toast and leaves the listener as
    // it was.
    LOAD_REWARDED();
    showToast(no_video_text);
}

// A listener that has gone (its scene was left) counts as none.
void AdsManager::internalRewardedComplete(int) {
    // Cast again because the stored reference is to a plain component, not to the listener
    // interface. A null reference also gives null here.
    auto* listener = dynamic_cast<IRewardedVideoListener*>(RewardedcallbackObj.get());
    if (!listener) return;
    listener->RewardedVideoComplete();
    // The video just watched is used up, so the next one is requested once the reward has been
    // given.
    if (sdk::AdNetwork* n = network("internalRewardedComplete")) n->load_rewarded(Default);
}

// ---- Analytics and helpers ------------------------------------------------------------------

void AdsManager::TestEvent() {
    if (auto* analytics = world().service<sdk::Analytics>()) analytics->track_event("TestEvents", "Test", "T");
}

// Looks the service up on every call, so no operation works with a network that has since gone. An
// empty name suppresses the log line, for callers to whom a missing network is not worth
// reporting.
sdk::AdNetwork* AdsManager::network(std::string_view what) const {
    sdk::AdNetwork* n = world().service<sdk::AdNetwork>();
    if (!n && !what.empty()) engine::log::info("AdsManager: {} with no ad network; skipped", what);
    return n;
}

// Guards the integers that arrive from callers and scene bindings: 9 passes as MidScene1 and 27 as
// Default, while 0 and 16 match no entry and are logged and refused.
bool AdsManager::known_placement(std::string_view operation, int placeHolder) const {
    if (!placement_name(placeHolder).empty()) return true;
    engine::log::error("AdsManager: {} at {}, which is no ad placement", operation, placeHolder);
    return false;
}

// The host system's short notice.
void AdsManager::showToast(std::string_view text) const {
    if (auto* toast = world().service<sdk::Toast>())
        toast->show(text);
    else
        engine::log::info("AdsManager: no toast service for \"{}\"", text);
}

}  // namespace game
