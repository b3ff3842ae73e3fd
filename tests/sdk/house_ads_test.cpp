// The desktop house-ad network on its shipped panels (prefabs/ads/house_ads.json): nothing
// before initialise, loads on real time at the fill rate, the interstitial's late close button,
// the rewarded video's progress and early close, banner views replacing each other, the
// non-personalised ads of a refusal, and the journal in ads.jsonl.

#include "sdk/ads/house_ad_network.h"

#include "engine/core/class_info.h"
#include "engine/core/world.h"
#include "engine/content/folder_source.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/ui_classes.h"
#include "sdk/analytics/analytics.h"
#include "sdk/sdk_classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Built on the first call and kept for the whole process, so the pointer each fixture gives its
// world stays valid.
const engine::ClassRegistry& classes() {
    static const engine::ClassRegistry registry = [] {
        engine::ClassRegistry r;
        engine::add_ui_classes(r);
        sdk::add_sdk_classes(r);
        return r;
    }();
    return registry;
}

class HouseAds : public ::testing::Test {
protected:
    // Static because it initialises the folder member, before the fixture is fully constructed.
    static std::filesystem::path fresh_folder() {
        std::random_device seed;
        return std::filesystem::temp_directory_path() / ("dragrace-ads-" + std::to_string(seed()));
    }
    // The handlers append to one shared list, so a test can check which events came and also their
    // order. Rewarded load failures are not subscribed to and never show up there.
    HouseAds() {
        world.set_registry(&classes());
        (void)network.interstitial_closed.subscribe([this](int p) { heard.push_back("closed " + std::to_string(p)); });
        (void)network.interstitial_load_failed.subscribe([this](int p) { heard.push_back("failed " + std::to_string(p)); });
        (void)network.rewarded_completed.subscribe([this](int p) { heard.push_back("reward " + std::to_string(p)); });
        (void)network.initialised.subscribe([this] { heard.push_back("initialised"); });
    }
    ~HouseAds() override { std::filesystem::remove_all(folder); }

    // Turns seconds into whole frames of 1/60 s, rounding to the nearest: 0.05 s gives int(3.5), 3
    // frames. Plain truncation could lose a frame when the product falls just under a whole
    // number.
    void run(double seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) world.step(1.0f / 60);
    }
    // Tests call this only after initialise(), since no panels exist before it.
    sdk::HouseAdLayer& layer() { return *network.layer(); }
    // An empty reference counts as not shown.
    bool shown(const engine::Ref<engine::GameObject>& o) { return o && o->active_in_hierarchy(); }
    // The journal as "event format placement" lines.
    std::vector<std::string> journal() const {
        std::vector<std::string> out;
        for (const engine::Value& e : analytics.events()) {
            std::string line = e.find("event")->as_string();
            // A field the entry lacks is skipped, so "init" stands alone while a load reads
            // "request interstitial Default".
            for (const char* field : {"format", "placement"})
                if (const engine::Value* v = e.find(field)) line += " " + v->as_string();
            out.push_back(line);
        }
        return out;
    }

    std::filesystem::path folder = fresh_folder();  // before the services that write there
    engine::World world;
    // The comma expression mounts the folder inside a static's initialiser, so it happens once
    // however many fixtures are built.
    static const engine::ContentMounts& shipped_content() {
        static engine::ContentMounts mounts;
        static const bool mounted =
            (mounts.mount_back(std::make_shared<engine::FolderSource>(DRAGRACE_CONTENT_DIR)), true);
        (void)mounted;
        return mounts;
    }
    engine::SceneLoader loader{world, classes(), shipped_content()};
    sdk::Analytics analytics{world, folder};
    // Only placement 27 has a name here. For the others the function returns an empty string and
    // the journal shows the number, as in "show_refused rewarded 15".
    sdk::HouseAdNetwork network{world, folder, [](int p) { return p == 27 ? std::string("Default") : std::string(); }};
    std::vector<std::string> heard;
};

TEST_F(HouseAds, NothingHappensBeforeInitialise) {
    network.load_interstitial(27);
    network.show_interstitial(27);
    network.create_banner()->show(1);
    // Two seconds of frames give a load or a panel that was merely postponed the time to appear.
    run(2);
    EXPECT_FALSE(network.interstitial_available(27));
    EXPECT_THAT(journal(), IsEmpty());
    EXPECT_TRUE(world.roots().empty()) << "no panels made";
}

TEST_F(HouseAds, LoadsFinishOnRealTimeAtTheFillRate) {
    network.initialise(true);
    run(0.05);
    EXPECT_THAT(heard, ElementsAre("initialised"));
    world.time().scale = 0;  // a paused game does not hold the network
    network.load_interstitial(27);
    network.load_interstitial(27);  // already loading
    // Stops 0.1 s short of the delay; the next run of 0.2 s ends 0.1 s past it, so the load is
    // caught on both sides.
    run(layer().load_delay - 0.1);
    EXPECT_FALSE(network.interstitial_available(6));
    run(0.2);
    EXPECT_TRUE(network.interstitial_available(6));  // one loaded ad serves every placement
    // A fill rate of 0 makes the loads that follow come back without an ad.
    layer().fill_rate = 0;
    network.load_rewarded(27);
    run(layer().load_delay + 0.1);
    EXPECT_FALSE(network.rewarded_available(15));
    network.show_rewarded(15);
    // Both interstitial requests are journaled but only one "loaded" follows, so the second call
    // started no load of its own.
    EXPECT_THAT(journal(), ElementsAre("init", "initialised", "request interstitial Default",
                                       "request interstitial Default", "loaded interstitial Default",
                                       "request rewarded Default", "no_fill rewarded Default", "show_refused rewarded 15"));
    // A failed interstitial load is an event (the game asks again).
    network.load_interstitial(27);
    // Spends the ad loaded earlier, so that the next load finds none in stock and fails at fill
    // rate 0. Two load calls surround this show, yet only one failure is heard.
    network.show_interstitial(4);
    network.load_interstitial(27);
    run(layer().load_delay + 0.1);
    EXPECT_THAT(heard, ElementsAre("initialised", "failed 27"));
}

TEST_F(HouseAds, AnInterstitialCanBeClosedOnlyOnceItsCloseButtonIsThere) {
    network.initialise(true);
    network.load_interstitial(27);
    run(layer().load_delay + 0.1);
    network.show_interstitial(6);
    EXPECT_TRUE(shown(layer().interstitial));
    EXPECT_FALSE(shown(layer().interstitial_close));
    EXPECT_EQ(layer().interstitial_caption->text, "Picked for you");
    network.show_interstitial(6);  // none left until the next load
    layer().CloseInterstitial();   // no button yet: nothing
    // Again 0.1 s before and then 0.1 s after the limit, this time for the close button.
    run(layer().close_delay - 0.1);
    EXPECT_TRUE(shown(layer().interstitial));
    EXPECT_FALSE(shown(layer().interstitial_close));
    run(0.2);
    EXPECT_TRUE(shown(layer().interstitial_close));
    EXPECT_EQ(layer().open_panels, 1);
    layer().CloseInterstitial();
    EXPECT_FALSE(shown(layer().interstitial));
    EXPECT_EQ(layer().open_panels, 0);
    // One "closed" only: neither the refused second show nor the close attempt before the button
    // appeared raised an event.
    EXPECT_THAT(heard, ElementsAre("initialised", "closed 6"));
}

TEST_F(HouseAds, ARewardedVideoRewardsAtItsEndAndNotWhenClosedEarly) {
    network.initialise(true);
    network.load_rewarded(27);
    run(layer().load_delay + 0.1);
    network.show_rewarded(15);
    run(layer().video_seconds / 2);
    // The tolerance covers half the video's length not being a whole number of frames.
    EXPECT_NEAR(layer().rewarded_progress->fill_amount(), 0.5, 0.02);
    layer().CloseRewarded();  // early: no reward
    EXPECT_FALSE(shown(layer().rewarded));
    network.load_rewarded(27);
    run(layer().load_delay + 0.1);
    network.show_rewarded(15);
    run(layer().video_seconds + 0.1);
    EXPECT_FLOAT_EQ(layer().rewarded_progress->fill_amount(), 1);
    EXPECT_TRUE(shown(layer().rewarded)) << "closing is the player's";
    layer().CloseRewarded();
    // The first showing, closed halfway, left no reward; the second earned it at the end of the
    // video, with the panel still open.
    EXPECT_THAT(heard, ElementsAre("initialised", "reward 15"));
    // Each "close" entry records whether the reward had been earned, so the early close gives
    // false and the late one true.
    std::vector<bool> rewarded_at_close;
    for (const engine::Value& e : analytics.events())
        if (e.find("event")->as_string() == "close") rewarded_at_close.push_back(e.find("rewarded")->as_bool());
    EXPECT_THAT(rewarded_at_close, ElementsAre(false, true));
}

TEST_F(HouseAds, TheLastBannerViewShownOwnsTheStripAndDroppingItHidesIt) {
    network.initialise(true);
    run(0.05);
    auto first = network.create_banner();
    auto second = network.create_banner();
    first->show(1);
    second->show(6);
    // The second view takes over the strip that is already open, so the count stays at 1 instead
    // of rising to 2.
    EXPECT_EQ(layer().open_panels, 1);
    first->hide();  // not on screen any more: nothing
    EXPECT_TRUE(shown(layer().banner));
    second.reset();
    EXPECT_FALSE(shown(layer().banner));
    // The single "hide banner" comes from dropping the second view; hiding the replaced first view
    // wrote nothing.
    EXPECT_THAT(journal(), ElementsAre("init", "initialised", "show banner 1", "show banner 6", "hide banner"));
}

TEST_F(HouseAds, WithoutConsentOnlyNonPersonalisedAdsAreShownAndTheJournalSaysSo) {
    network.initialise(false);
    network.load_interstitial(27);
    run(layer().load_delay + 0.1);
    network.show_interstitial(4);
    // The view is a temporary that dies at the end of this statement. The banner is gone again at
    // once, but its journal entries remain to be checked below.
    network.create_banner()->show(4);
    EXPECT_EQ(layer().interstitial_caption->text, "Non-personalised ad");
    EXPECT_FALSE(layer().personalised);
    for (const engine::Value& e : analytics.events()) {
        const engine::Value* personalised = e.find("personalised");
        // Stops the test before a missing field would be dereferenced in the next line.
        ASSERT_TRUE(personalised) << engine::to_json(e);
        EXPECT_EQ(*personalised, engine::Value(false)) << engine::to_json(e);
    }
    // The file holds the same lines as the list.
    std::ifstream in(folder / "ads.jsonl");
    std::string line, error;
    // Walks the list in step with the file. The bound check inside the loop catches a file with
    // too many lines, and the comparison after it one with too few.
    std::size_t n = 0;
    while (std::getline(in, line)) {
        auto v = engine::parse_json(line, error);
        ASSERT_TRUE(v) << error;
        ASSERT_LT(n, analytics.events().size());
        EXPECT_EQ(*v, analytics.events()[n++]);
    }
    EXPECT_EQ(n, analytics.events().size());
}

}  // namespace
