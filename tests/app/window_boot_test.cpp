// The start screen in a real window during a download held at three eighths of the bundle: the
// screenshot (window_shots_boot/boot_progress.png) shows the bar filled that far and "38%".

#include "tests/app/window_fixture.h"
#include "tests/game/services/boot_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace test_support;

class WindowBoot : public WindowGame {
protected:
    WindowBoot() : WindowGame(WINDOW_BOOT_SHOTS_DIR) {}
    test::LoopbackServer server;
};

TEST_F(WindowBoot, TheBarAndItsPercentageShowADownloadPartWay) {
    test::Bytes bundle;
    for (std::size_t pad = 20000; bundle.empty() || bundle.size() % 8 != 0; ++pad) bundle = test::gameplay_bundle("v1", pad);
    server.put("AssetBundles", test::text_of(test::manifest_for(bundle)));
    server.put("gameplay", test::text_of(bundle));
    server.put("Version.txt", "1\n");
    server.shape("gameplay", {.stop_at = bundle.size() * 3 / 8, .hold = true, .pause_ms = 40});
    start("", [&](app::RuntimeOptions& o) { o.pages.server_url = server.url(""); });
    if (IsSkipped() || HasFatalFailure()) return;
    runtime->assets->set_reachability_probe([] { return true; });
    runtime->prefs->set_int("IsFirsttime", 1);

    run_script("window_boot.script");
    if (HasFatalFailure()) return;
    const Pixels picture = shot("boot_progress.png");
    ASSERT_EQ(picture.width, 1024);
    const Area bar = area_of(runtime->world, "Canvas/StartScreen/Bar");
    const int w = bar.x1 - bar.x0;
    // Green fill over the first third of the bar, none past its middle.
    EXPECT_GT(count(picture, {bar.x0 + 8, bar.y0 + 6, bar.x0 + w * 30 / 100, bar.y1 - 6}, green), 0.8 * (w * 0.3 - 8) * (bar.y1 - bar.y0 - 12));
    EXPECT_EQ(count(picture, {bar.x0 + w / 2, bar.y0, bar.x1, bar.y1}, green), 0);
    // The percentage label is drawn (light text on the dark backdrop).
    EXPECT_GT(colours(picture, area_of(runtime->world, "Canvas/StartScreen/Percentage")), 2);
    window.reset();
    runtime.reset();
    server.stop();
}

}  // namespace
