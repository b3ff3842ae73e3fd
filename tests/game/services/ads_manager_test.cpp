// The ad manager against a network that shows whatever it is asked to: one manager across
// scene loads, the events it hears, banners replacing each other, the rewarded-video flow with
// and without a listener, and the network started only with the player's consent answer.

#include "app/runtime.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text.h"
#include "game/services/ads_manager.h"
#include "game/services/call_ads.h"
#include "game/services/consent_script.h"
#include "sdk/analytics/analytics.h"
#include "sdk/toast/toast.h"
#include "tests/support/content_dir.h"
#include "tests/support/recording_ad_network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingToast final : public sdk::Toast {
public:
    // The text arrives as a view, so emplace_back makes an owned string that is still good when a
    // test reads the list later.
    void show(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

// A script that asks for a rewarded video without being a listener.
class NotAListener final : public engine::Component {};

class AdsManagerTest : public ::testing::Test {
protected:
    AdsManagerTest() {
        // This is static state shared by every test in the process. It is cleared here and again
        // in the destructor, so an answer given in one test can't decide how the next one starts.
        game::ConsentScript::answered_this_run.reset();
        world.set_prefs(prefs.get());
        world.set_registry(&app::all_classes());
        world.set_service<sdk::Toast>(&toast);
        // The panel's rewardText is a path to its child's Text, the same path reward_text() looks
        // up. Renaming either object means changing both.
        content.write("scenes/Menu.json", R"({ "objects": [
          { "name": "AdsManager", "components": [ { "type": "AdsManager" } ] },
          { "name": "AdTest", "components": [ { "type": "CallAds", "rewardText": "AdTest/Reward" } ],
            "children": [ { "name": "Reward", "components": [ { "type": "Text" } ] } ] } ] })");
        // The level has no manager and no panel, so whatever is still found after loading it has
        // outlived the menu.
        content.write("scenes/1.json", R"({ "objects": [ { "name": "Level" } ] })");
    }
    ~AdsManagerTest() override { game::ConsentScript::answered_this_run.reset(); }

    // ASSERT_TRUE returns from this helper only. After a failed load the calling test carries on,
    // with the error text already reported.
    void load(const char* scene) {
        std::string error;
        ASSERT_TRUE(scenes.load_now(scene, error)) << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(0.02f);
    }
    // The menu with the consent answered yes on an earlier start, past its first frame.
    game::AdsManager& started_menu() {
        // Both keys go in before the load, because the answer has to be there when the menu's
        // first frame runs. The network then starts with "init true".
        prefs->set_int("showConsent", 1);
        prefs->set_int("setConsent", 1);
        load("Menu");
        frames(1);
        return *game::AdsManager::Instance;
    }
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (const auto& n : network.notes) out.push_back(n.what);
        return out;
    }
    // Looked up afresh on each call: loading another scene removes the panel, so a reference kept
    // across load() would dangle.
    game::CallAds& panel() { return *world.find_first<game::CallAds>(); }
    std::string reward_text() { return world.find("AdTest/Reward")->get_component<engine::Text>()->text; }

    test::ContentDir content;
    // Members are built in this order and destroyed in reverse. The world comes before the loader,
    // the scene manager, the analytics and the network because each of them is constructed with a
    // reference to it.
    engine::World world;
    std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open_in_memory();
    engine::SceneLoader loader{world, app::all_classes(), content.mounts()};
    engine::SceneManager scenes{world, loader, {"Menu", "1"}};
    sdk::Analytics analytics{world, content.path() / "data"};
    test::RecordingAdNetwork network{world};
    RecordingToast toast;
};

TEST_F(AdsManagerTest, OneManagerSurvivesTheMenuLoadedTwiceAndKeepsWorking) {
    game::AdsManager& first = started_menu();
    EXPECT_EQ(network.subscribers(), 3u);  // load failed, closed, initialised
    load("1");
    frames(1);
    load("Menu");
    frames(1);
    // Comparing addresses shows that the first object itself survived; a fresh manager in its
    // place would fail here.
    EXPECT_EQ(game::AdsManager::Instance.get(), &first);
    EXPECT_EQ(world.find_all<game::AdsManager>(true).size(), 1u) << "the copy destroys its own object";
    EXPECT_EQ(network.subscribers(), 3u) << "the copy subscribed to nothing";
    EXPECT_THAT(notes(), ElementsAre("init true"));  // started once
    network.notes.clear();
    panel().CallBannerAd();
    // The count of notes matters: if the copy had subscribed too, this one event would ask for two
    // interstitials.
    network.interstitial_closed.emit(int(game::AdPlacement::MainMenu));
    EXPECT_THAT(notes(), ElementsAre("banner SelectionScene", "load interstitial"));
}

TEST_F(AdsManagerTest, TheNetworksEventsAskForTheNextAds) {
    started_menu();
    network.notes.clear();
    // Four notes come from three events: initialised asks for one ad of each kind, while a failed
    // load and a close each ask for one interstitial, whatever the placement.
    network.initialised.emit();
    network.interstitial_load_failed.emit(int(game::AdPlacement::Default));
    network.interstitial_closed.emit(int(game::AdPlacement::OnPause));
    EXPECT_THAT(notes(), ElementsAre("load interstitial", "load rewarded", "load interstitial", "load interstitial"));
}

TEST_F(AdsManagerTest, ABannerReplacesTheOneBeforeAndHideHidesTheCurrentOne) {
    game::AdsManager& ads = started_menu();
    network.notes.clear();
    ads.SHOW_BANNER(int(game::AdPlacement::MainMenu));
    // The hide before the second banner comes from SHOW_BANNER itself. The first call had nothing
    // to replace, so no hide precedes it.
    ads.SHOW_BANNER(int(game::AdPlacement::OnPause));
    ads.HIDE_BANNER();
    EXPECT_THAT(notes(), ElementsAre("banner MainMenu", "hide banner", "banner OnPause", "hide banner"));
}

TEST_F(AdsManagerTest, AnInterstitialIsShownOnlyWhenOneIsAvailable) {
    game::AdsManager& ads = started_menu();
    network.notes.clear();
    network.interstitials = false;
    // With none available the call leaves no note at all, not even a request to load one.
    ads.SHOW_INTERTITIAL(int(game::AdPlacement::OnPause));
    network.interstitials = true;
    ads.CallInterstitialAd(int(game::AdPlacement::AppExit));
    ads.SHOW_INTERTITIAL(99);  // no placement: refused
    EXPECT_THAT(notes(), ElementsAre("interstitial AppExit"));
}

TEST_F(AdsManagerTest, TheTestPanelIsRewardedThroughTheListenerAndANewVideoIsLoaded) {
    started_menu();
    network.notes.clear();
    panel().CallRewardedAd();
    // Showing the video gives no reward; the text and the reload both wait for this completion
    // event.
    network.rewarded_completed.emit(int(game::AdPlacement::onReward));
    EXPECT_EQ(reward_text(), "Reward Given via Listener");
    EXPECT_THAT(notes(), ElementsAre("rewarded onReward", "load rewarded"));
    // A second video: the manager hears the event once, not twice.
    network.notes.clear();
    panel().CallRewardedAd();
    // The second request must not add another subscription, or one completion would reward the
    // player and reload twice.
    EXPECT_EQ(network.rewarded_completed.size(), 1u);
    network.rewarded_completed.emit(int(game::AdPlacement::onReward));
    EXPECT_THAT(notes(), ElementsAre("rewarded onReward", "load rewarded"));
}

TEST_F(AdsManagerTest, ACallerThatIsNoListenerSeesTheVideoAndNobodyIsRewarded) {
    game::AdsManager& ads = started_menu();
    // This first video is never completed, so the panel is still waiting when the next caller
    // comes. Were it kept as listener, the completion below would write its reward text and add
    // "load rewarded".
    panel().CallRewardedAd();  // the panel was the listener before
    network.notes.clear();
    auto& caller = world.find("AdsManager")->add_component<NotAListener>();
    ads.CallRewardedAd(&caller);
    network.rewarded_completed.emit(int(game::AdPlacement::onReward));
    EXPECT_THAT(notes(), ElementsAre("rewarded onReward")) << "shown, and nothing reloaded";
    EXPECT_EQ(reward_text(), "");
}

TEST_F(AdsManagerTest, AListenerWhoseSceneWentIsNobody) {
    started_menu();
    panel().CallRewardedAd();
    // The panel is destroyed with its video still pending, while the manager lives on. The late
    // completion must reach neither the dead listener nor the reload.
    load("1");
    frames(1);
    network.notes.clear();
    network.rewarded_completed.emit(int(game::AdPlacement::onReward));
    EXPECT_THAT(notes(), IsEmpty());
}

TEST_F(AdsManagerTest, WithNoVideoThePlayerIsToldAndOneIsAskedFor) {
    started_menu();
    network.notes.clear();
    network.rewarded = false;
    panel().CallRewardedAd();
    EXPECT_THAT(toast.shown, ElementsAre("No Video is Availble, Please Try Later."));
    // The missing "rewarded onReward" is part of the check: no attempt is made to show a video.
    EXPECT_THAT(notes(), ElementsAre("load rewarded"));
}

TEST_F(AdsManagerTest, TheNetworkWaitsForTheConsentAnswerAndFollowsAChange) {
    load("Menu");  // fresh progress: no answer yet
    frames(3);
    EXPECT_THAT(notes(), IsEmpty());
    game::AdsManager::Instance->ConsentGiven(false);  // declined for now
    // Repeating the same answer sends nothing. Only the first answer starts the network, and a
    // different one later goes out as a consent update rather than a second init.
    game::AdsManager::Instance->ConsentGiven(false);
    game::AdsManager::Instance->ConsentGiven(true);   // yes, on a later showing
    EXPECT_THAT(notes(), ElementsAre("init false", "consent true"));
}

TEST_F(AdsManagerTest, TheTestEventAndTheAnalyticsStartUp) {
    game::AdsManager& ads = started_menu();
    // The check answers on its own thread: frames go on until it has (2 s at most).
    for (int i = 0; i < 2000 && !analytics.up(); ++i) {
        frames(1);
        // Stepping the world takes almost no real time, so the sleep gives the checking thread a
        // chance to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(analytics.up()) << "the first frame's dependency check brings the service up";
    ads.TestEvent();
    // The panel's button and the direct call must send the same event, hence two matches below.
    panel().CallTestEvent();
    int found = 0;
    for (const engine::Value& e : analytics.events())
        if (e.find("kind")->as_string() == "tracked") {
            EXPECT_EQ(*e.find("category"), engine::Value("TestEvents"));
            EXPECT_EQ(*e.find("action"), engine::Value("Test"));
            EXPECT_EQ(*e.find("label"), engine::Value("T"));
            ++found;
        }
    // Without this count the loop would pass even if no tracked event had been recorded.
    EXPECT_EQ(found, 2);
}

}  // namespace
