// The bootstrap against a real HTTP server on the loopback address: the first start, an
// unchanged server, a new bundle, offline with and without a cached bundle, the percentage's
// rounding, the start control, and server errors that are not a missing network.

#include "tests/game/services/boot_fixture.h"
#include "tests/support/error_log.h"

#include "engine/ui/button.h"
#include "game/services/app_constants.h"

#include <gmock/gmock.h>

#include <set>

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using C = game::APPCONSTANTS;

const Bytes v1 = gameplay_bundle("v1", 4000);
const Bytes v2 = gameplay_bundle("v2", 6000);

using Bootstrap = BootGame;

TEST_F(Bootstrap, FirstStartAnnouncesDownloadsWithProgressRemembersAndOpensTheMenuASecondLater) {
    publish(v1);
    server.shape("gameplay", {.pause_ms = 15});
    start();
    EXPECT_EQ(remembered(), "");
    std::set<std::string> percentages;
    bool announced = false;
    ASSERT_TRUE(run_until([&] {
        announced = announced || status() == C::DOWNLOADING_GAME_ASSETS_MSG_NEW_AS_BUNDLE;
        if (!accepted()) percentages.insert(percent());
        return accepted();
    }));
    const double accepted_at = runtime->world.time().game;
    EXPECT_TRUE(announced);
    EXPECT_EQ(server.hits("Version.txt"), 1);
    EXPECT_EQ(server.hits("gameplay"), 1);
    EXPECT_GE(percentages.size(), 3u) << "the bar moved through " << percentages.size() << " values";
    EXPECT_EQ(remembered(), hex(v1));
    EXPECT_EQ(mounted_version(), "v1");
    EXPECT_THAT(script()->sceneNames, ElementsAre("scenes/Fixture.json"));
    EXPECT_THAT(cached_copies(), ElementsAre(hex(v1)));

    ASSERT_TRUE(run_until([&] { return in_menu(); }, 3));
    EXPECT_NEAR(runtime->world.time().game - accepted_at, 1.0, 0.05);
    EXPECT_EQ(mounted_version(), "v1");  // the bundle stays mounted past the scene switch
}

TEST_F(Bootstrap, AnUnchangedServerIsNotAskedForTheVersionFileOrTheBundle) {
    publish(v1);
    start();
    ASSERT_TRUE(run_until([&] { return in_menu(); }));
    start();
    ASSERT_TRUE(run_until([&] { return accepted(); }));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(server.hits("AssetBundles"), 2);
    EXPECT_EQ(server.hits("Version.txt"), 1);
    EXPECT_EQ(server.hits("gameplay"), 1);
    EXPECT_EQ(mounted_version(), "v1");
    ASSERT_TRUE(run_until([&] { return in_menu(); }, 3));
}

TEST_F(Bootstrap, ANewBundleIsDownloadedAndTheOldCopyIsNoLongerUsed) {
    publish(v1);
    start();
    ASSERT_TRUE(run_until([&] { return accepted(); }));
    publish(v2, "2");
    start();
    ASSERT_TRUE(run_until([&] { return accepted(); }));
    EXPECT_EQ(server.hits("Version.txt"), 2);
    EXPECT_EQ(server.hits("gameplay"), 2);
    EXPECT_EQ(mounted_version(), "v2");
    EXPECT_EQ(remembered(), hex(v2));
    EXPECT_THAT(cached_copies(), ElementsAre(hex(v2)));
}

TEST_F(Bootstrap, OfflineAfterADownloadTheCachedBundleOpensTheMenu) {
    publish(v1);
    start();
    ASSERT_TRUE(run_until([&] { return accepted(); }));
    const int requests = server.requests();
    online = false;
    start();
    ASSERT_TRUE(run_until([&] { return in_menu(); }, 3));
    EXPECT_EQ(mounted_version(), "v1");
    EXPECT_EQ(server.requests(), requests);  // nothing went out
}

// A hash remembered before its bundle arrived (as an older build stored it) points at no cached
// copy: the verified copy that is there still starts the game.
TEST_F(Bootstrap, OfflineARememberedHashWithoutItsCopyFallsBackToTheCachedOne) {
    publish(v1);
    start();
    ASSERT_TRUE(run_until([&] { return accepted(); }));
    runtime->prefs->set_string("AssetBundleHash", hex(v2));
    online = false;
    start();
    ASSERT_TRUE(run_until([&] { return in_menu(); }, 3));
    EXPECT_EQ(mounted_version(), "v1");
    EXPECT_EQ(remembered(), hex(v2));  // an offline start writes nothing
}

TEST_F(Bootstrap, OfflineOnAFreshInstallSaysSoRetriesEveryTwoSecondsAndStartsOnceOnline) {
    publish(v1);
    online = false;
    start();
    run_for(0.1f);
    EXPECT_EQ(status(), C::NO_INTERNET_CONNECTION_MSG);
    // Attempts at 0, 2 and 4 s: the network is back at 3 s, so the one at 4 s gets through.
    run_for(2.9f);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_FALSE(accepted());
    online = true;
    ASSERT_TRUE(run_until([&] { return server.hits("AssetBundles") > 0; }, 2));
    EXPECT_GE(runtime->world.time().game, 4.0);
    EXPECT_LT(runtime->world.time().game, 4.5);  // not at 3 s: nothing polls in between
    ASSERT_TRUE(run_until([&] { return in_menu(); }, 3));
    EXPECT_EQ(mounted_version(), "v1");
}

TEST_F(Bootstrap, OneEighthOfTheBundleShowsTwelvePercent) {
    // A bundle whose size divides by 8, held after exactly an eighth.
    Bytes bundle;
    for (std::size_t pad = 4000; bundle.empty() || bundle.size() % 8 != 0; ++pad) bundle = gameplay_bundle("v1", pad);
    publish(bundle);
    server.shape("gameplay", {.stop_at = bundle.size() / 8, .hold = true});
    start();
    ASSERT_TRUE(run_until([&] { return script()->FillBar->value() >= 0.125f; }, 10));
    run_for(0.3f);
    EXPECT_EQ(script()->FillBar->value(), 0.125f);
    EXPECT_EQ(percent(), "12%");
    runtime.reset();  // lets go of the held transfer
    server.stop();
}

TEST_F(Bootstrap, WithoutTheFlagTheStartControlBeginsAndASecondPressStartsNoSecondAttempt) {
    publish(v1);
    start(/*first_time_flag=*/false);
    run_for(2);
    EXPECT_EQ(server.requests(), 0);
    const engine::GameObject* control = runtime->world.find("Canvas/StartScreen/Btn_Start");
    ASSERT_TRUE(control);
    const auto* button = control->get_component<engine::Button>();
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->on_click.calls("AssetsLoadingScript", "LoadDLCButton"));
    button->on_click.invoke();
    button->on_click.invoke();
    ASSERT_TRUE(run_until([&] { return in_menu(); }));
    EXPECT_EQ(server.hits("AssetBundles"), 1);
    EXPECT_EQ(server.hits("gameplay"), 1);
}

TEST_F(Bootstrap, TheStartControlShowsOnlyWhenTheBootstrapWaitsForIt) {
    publish(v1);
    for (const bool flag : {false, true}) {
        start(flag);
        frame();
        const engine::GameObject* control = runtime->world.find("Canvas/StartScreen/Btn_Start");
        ASSERT_TRUE(control);
        EXPECT_EQ(control->active_self(), !flag) << "IsFirsttime " << flag;
    }
}

TEST_F(Bootstrap, PlayingOfflineWinsOverTheDevicesNetwork) {
    publish(v1);
    start();
    ASSERT_TRUE(run_until([&] { return accepted(); }));
    runtime.reset();
    std::filesystem::remove_all(data.path() / "bundles");
    app::RuntimeOptions options;
    options.content_dir = DRAGRACE_CONTENT_DIR;
    options.data_dir = data.path();
    options.offline = true;
    options.pages.server_url = server.url("");
    std::string error;
    runtime = app::Runtime::start(options, error);
    ASSERT_TRUE(runtime) << error;
    runtime->assets->set_reachability_probe([] { return true; });
    runtime->prefs->set_int("IsFirsttime", 1);
    const int requests = server.requests();
    ASSERT_TRUE(runtime->load_first_scene("", error)) << error;
    run_for(2.5f);
    EXPECT_EQ(status(), C::NO_INTERNET_CONNECTION_MSG);
    EXPECT_EQ(server.requests(), requests);
}

// A server that answers but gives no bundle behaves as no network: the cached copy under the
// remembered hash if there is one, else the message and a retry, with one line saying why.
TEST_F(Bootstrap, ServerErrorsTakeTheOfflinePathWithOneLine) {
    struct Case {
        const char* path;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"AssetBundles", 500, "manifest bundle http://127.0.0.1"},
        {"AssetBundles", 404, "manifest bundle http://127.0.0.1"},
        {"gameplay", 503, "bundle 'gameplay' from http://127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + std::to_string(c.status));
        publish(v1);
        start();
        ASSERT_TRUE(run_until([&] { return accepted(); }));
        publish(v2);
        server.fail(c.path, c.status);
        {
            ErrorLog log;
            start();
            ASSERT_TRUE(run_until([&] { return in_menu(); }, 3));
            EXPECT_EQ(mounted_version(), "v1");
            EXPECT_EQ(remembered(), hex(v1));
            ASSERT_EQ(log.lines.size(), 1u) << ::testing::PrintToString(log.lines);
            EXPECT_THAT(log.lines[0], HasSubstr(c.line));
        }
        // With nothing cached: the message, and the next attempt 2 s later gets the bundle.
        runtime.reset();
        std::filesystem::remove_all(data.path() / "bundles");
        {
            ErrorLog log;
            start();
            run_for(0.5f);
            EXPECT_EQ(status(), C::NO_INTERNET_CONNECTION_MSG);
        }
        server.plain(c.path);
        ASSERT_TRUE(run_until([&] { return in_menu(); }, 4));
        EXPECT_EQ(mounted_version(), "v2");
        runtime.reset();
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
    }
}

}  // namespace
}  // namespace test
