// The ad layer and the consent dialog in a real window on real time, through
// tests/app/window_ads.script. The screenshots stay in the build folder (window_shots_ads/) for
// people to look at; the test checks in them what a person would check.

#include "tests/app/window_fixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Pixels;
using namespace test_support;

class WindowAds : public WindowGame {
protected:
    WindowAds() : WindowGame(WINDOW_ADS_SHOTS_DIR) {}
};

bool light(Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; }
bool near(Rgb c, Rgb want) { return std::abs(c.r - want.r) < 12 && std::abs(c.g - want.g) < 12 && std::abs(c.b - want.b) < 12; }
double share(const Pixels& p, Area a, bool (*f)(Rgb)) {
    const double all = double(std::max(1, (a.x1 - a.x0) * (a.y1 - a.y0)));
    return count(p, a, f) / all;
}

TEST_F(WindowAds, ConsentDialogBannerInterstitialRewardedVideoAndToast) {
    start("Menu");
    if (IsSkipped() || HasFatalFailure()) return;
    run_script("window_ads.script");
    if (HasFatalFailure()) return;
    const engine::World& world = runtime->world;

    // The dialog's English and Arabic lines are drawn, in either menu language.
    for (const char* file : {"consent_en.png", "consent_ar.png"}) {
        const Pixels consent = shot(file);
        ASSERT_EQ(consent.width, 1024) << file;
        EXPECT_GT(share(consent, area_of(world, "Consent/Dialog/English"), light), 0.02) << file;
        EXPECT_GT(share(consent, area_of(world, "Consent/Dialog/Arabic"), light), 0.02) << file;
        EXPECT_GT(colours(consent, area_of(world, "Consent/Dialog/Btn_Yes")), 3) << file;
    }
    // The banner strip at the bottom of the main menu.
    const Pixels banner = shot("menu_banner.png");
    EXPECT_GT(share(banner, area_of(world, "HouseAds/Banner"), [](Rgb c) { return near(c, {27, 35, 64}); }), 0.4);
    EXPECT_GT(share(banner, area_of(world, "HouseAds/Banner/Caption"), light), 0.01);
    // The interstitial covers the menu; its close button comes later.
    const Pixels ad = shot("interstitial.png"), closable = shot("interstitial_close.png");
    EXPECT_GT(share(ad, area_of(world, "HouseAds/Interstitial/Card"), [](Rgb c) { return near(c, {27, 35, 64}); }), 0.5);
    EXPECT_GT(share(ad, area_of(world, "HouseAds/Interstitial/Headline"), light), 0.03);
    const Area close = area_of(world, "HouseAds/Interstitial/Close");
    EXPECT_LT(share(ad, close, light), 0.05);
    EXPECT_GT(share(closable, close, light), 0.5);
    // The rewarded video's progress bar about half full; the toast's words.
    const Pixels video = shot("rewarded.png");
    const Area bar = area_of(world, "HouseAds/Rewarded/Track");
    const auto green_at = [&](double across) {
        const Rgb c = at(video, bar.x0 + int((bar.x1 - bar.x0) * across), (bar.y0 + bar.y1) / 2);
        return c.g > 180 && c.r < 160;
    };
    EXPECT_TRUE(green_at(0.2));
    EXPECT_FALSE(green_at(0.8));
    EXPECT_GT(share(shot("toast.png"), area_of(world, "Toast/Notice/Text"), light), 0.02);
}

}  // namespace
