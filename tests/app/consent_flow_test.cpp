// The consent dialog from fresh progress, across starts of the game on the same saved progress:
// it holds the menu at time scale 0 before anything else, no ad is asked for before the answer,
// and the ad network starts with the answer the player gave.

#include "tests/app/headless_game.h"

#include "app/recorded_pages.h"
#include "engine/prefs/pref_store.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ConsentFlow : public test_support::HeadlessGame {
protected:
    // Opens the menu and runs a second of it: the dialog's decision is made by then.
    void open_menu() {
        run("load Menu\nframes 60\n");
    }
    int pref(const char* key) const { return runtime->prefs->get_int(key, -1); }
    // The journal's init entry: whether the network started, and with which consent.
    std::optional<bool> started_with() const {
        for (const engine::Value& e : entries("ads"))
            if (e.find("event")->as_string() == "init") return e.find("consent")->as_bool();
        return std::nullopt;
    }
};

TEST_F(ConsentFlow, AFreshStartHoldsTheMenuUntilYesThenAdsStartWithConsent) {
    start();
    open_menu();
    run("expect active Consent/Dialog\n"
        "expect time.scale == 0\n"
        "expect inactive Canvas/Mainmenu/MMPanel\n"  // the menu waits behind the dialog
        "wait 10\n"
        "expect time.scale == 0\n"
        "expect inactive Canvas/Mainmenu/MMPanel\n");
    EXPECT_THAT(entries("ads"), IsEmpty()) << "an ad was asked for before the answer";
    // The analytics service comes up at the ad manager's first frame, answer or not (its check
    // answers on its own thread: frames go on until it has, 2 s at most).
    for (int i = 0; i < 2000 && !runtime->analytics->up(); ++i) {
        run("frames 1\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(runtime->analytics->up());
    run("click Consent/Dialog/Btn_Yes\n"
        "expect time.scale == 1\n"
        "expect inactive Consent/Dialog\n"
        "wait 1.5\n"
        "expect @HouseAdLayer.personalised == true\n"
        "expect @HouseAdLayer.interstitial_ready == true\n"
        "expect @HouseAdLayer.rewarded_ready == true\n");
    EXPECT_EQ(started_with(), true);
    EXPECT_THAT(ad_lines(), ElementsAre("init", "initialised", "request interstitial Default", "request rewarded Default",
                                        "loaded interstitial Default", "loaded rewarded Default"));
    EXPECT_EQ(pref("showConsent"), 1);
    EXPECT_EQ(pref("setConsent"), 1);
    EXPECT_THAT(log, HasSubstr("Consent: Yes pressed Consent Given 1"));

    start();  // the next start: no dialog, ads at once with the stored answer
    open_menu();
    run("expect inactive Consent/Dialog\nexpect time.scale == 1\n");
    EXPECT_EQ(started_with(), true);
    EXPECT_THAT(log, HasSubstr("Consent Given as True"));
    EXPECT_THAT(log, HasSubstr("Initailizing start called..."));
}

TEST_F(ConsentFlow, NoStartsNonPersonalisedAdsAndIsRemembered) {
    start();
    open_menu();
    run("click Consent/Dialog/Btn_No\nwait 1.5\nexpect @HouseAdLayer.personalised == false\n"
        "expect @HouseAdLayer.interstitial_ready == true\n");
    EXPECT_EQ(started_with(), false);
    EXPECT_EQ(pref("showConsent"), 1);
    EXPECT_EQ(pref("setConsent"), 0);
    EXPECT_THAT(log, HasSubstr("Consent: No pressed Consent Given 0"));
    EXPECT_THAT(log, HasSubstr("non-personalised house ads only"));
    for (const engine::Value& e : entries("ads")) {
        const engine::Value* p = e.find("personalised");
        if (p) {
            EXPECT_EQ(*p, engine::Value(false)) << engine::to_json(e);
        }
    }

    start();
    open_menu();
    run("expect inactive Consent/Dialog\nexpect time.scale == 1\n");
    EXPECT_EQ(started_with(), false);
    EXPECT_THAT(log, HasSubstr("Consent Given as False"));
}

TEST_F(ConsentFlow, ThePrivacyPageOpenedAndNeverAnsweredHidesTheDialogNextTime) {
    start();
    open_menu();
    run("click Consent/Dialog/Btn_Privacy\nwait 2\nexpect active Consent/Dialog\nexpect time.scale == 0\n");
    ASSERT_EQ(runtime->recorded_pages->requests().size(), 1u);
    EXPECT_EQ(*runtime->recorded_pages->requests()[0].entry.find("url"),
              engine::Value(runtime->deployment.privacy_page));
    EXPECT_EQ(started_with(), std::nullopt) << "no answer yet: no ads";

    start();
    open_menu();
    run("expect inactive Consent/Dialog\nexpect time.scale == 1\n");
    EXPECT_EQ(pref("showConsent"), 1);
    EXPECT_EQ(runtime->prefs->get_int("setConsent", 0), 0);
    EXPECT_EQ(started_with(), false);
}

TEST_F(ConsentFlow, DeclineAtEveryStartBringsTheDialogBackEveryTime) {
    for (int run_number = 0; run_number < 3; ++run_number) {
        SCOPED_TRACE(run_number);
        start();
        open_menu();
        run("expect active Consent/Dialog\nexpect time.scale == 0\n"
            "click Consent/Dialog/Btn_Decline\nexpect inactive Consent/Dialog\nexpect time.scale == 1\n");
        EXPECT_EQ(pref("showConsent"), -1);  // never stored: the dialog is still due
        EXPECT_EQ(pref("setConsent"), 0);
        EXPECT_EQ(started_with(), false) << "a refusal for now: non-personalised ads";
    }
}

TEST_F(ConsentFlow, ComingFromOtherSceneSkipsTheCheckOnceAndIsResetAlsoAtQuit) {
    start();
    runtime->prefs->set_int("Coming_From_OtherScene", 1);
    open_menu();
    // Neither shown nor hidden: the dialog keeps its own (hidden) state; the time scale still
    // follows the unanswered consent.
    run("expect inactive Consent/Dialog\nexpect time.scale == 0\n");
    EXPECT_EQ(pref("Coming_From_OtherScene"), 0);
    EXPECT_THAT(log, ::testing::Not(HasSubstr("Initailizing start called...")));

    runtime->prefs->set_int("Coming_From_OtherScene", 1);
    runtime->world.quit();
    run("frames 1\n");
    EXPECT_EQ(pref("Coming_From_OtherScene"), 0);
}

}  // namespace
