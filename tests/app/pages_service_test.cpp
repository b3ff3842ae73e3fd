// The runtime offers the deployment and the outside pages as world services; a headless run
// records each page request among the events that `dump events` prints.

#include "app/automation/dump.h"
#include "app/recorded_pages.h"
#include "app/runtime.h"
#include "app/window_loop.h"
#include "engine/platform/browser_pages.h"
#include "sdk/analytics/analytics.h"

#include "tests/support/content_dir.h"
#include "tests/support/error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Starts the runtime in the test process on a chosen content folder and checks what it offers for
// outside pages, or the error text when the settings do not load. start() gives each runtime the
// same data folder and privacy override, so the tests differ in content, mode and what they ask of
// the pages. The last two tests pass the analytics events and the recorded pages through
// dump_events and compare the merged list.
class PagesService : public testing::Test {
protected:
    std::unique_ptr<Runtime> start(const fs::path& content, bool headless, std::string& error) {
        RuntimeOptions options;
        options.content_dir = content;
        options.data_dir = data.path() / "data";
        options.headless = headless;
        // A windowed start is handed the linked shell; a headless one leaves the option at its
        // default.
        if (!headless) options.shell = &linked_window_shell();
        options.pages.privacy = "https://override.example/privacy";
        return Runtime::start(options, error);
    }
    test::ContentDir data;  // a throw-away folder
};

TEST_F(PagesService, BothModesOfferTheDeploymentAndThePages) {
    // rt is local to each pass, so the headless runtime is gone before the windowed one starts on
    // the same data folder.
    for (const bool headless : {true, false}) {
        std::string error;
        auto rt = start(DRAGRACE_CONTENT_DIR, headless, error);
        ASSERT_TRUE(rt) << error;
        const auto* deployment = rt->world.service<game::Deployment>();
        ASSERT_TRUE(deployment);
        EXPECT_THAT(deployment->rate_page, HasSubstr("/store/apps/details?id="));
        EXPECT_EQ(deployment->privacy_page, "https://override.example/privacy");
        auto* pages = rt->world.service<engine::ExternalPages>();
        ASSERT_TRUE(pages);
        // Exactly one cast may succeed per pass: RecordedPages when headless, BrowserPages
        // otherwise. No page is opened here, so the windowed pass launches no browser.
        EXPECT_EQ(dynamic_cast<RecordedPages*>(pages) != nullptr, headless);
        EXPECT_EQ(dynamic_cast<engine::BrowserPages*>(pages) != nullptr, !headless);
    }
}

TEST_F(PagesService, ABadSettingsFileStopsTheStartBeforeTheSavedProgress) {
    // The temporary folder doubles as the content folder; saves would go to its "data" subfolder.
    data.write("settings.json", R"({"pages": {"store": "https://s.example", "package_id": "x",
        "developer": "D", "privacy": "https://p.example"}})");
    std::string error;
    EXPECT_FALSE(start(data.path(), true, error));
    EXPECT_THAT(error, HasSubstr("settings.json: pages.package_id: expected a package name"));
    EXPECT_THAT(error, HasSubstr(data.path().string()));
    // No store file means the settings were checked before the progress was opened, so a failed
    // start leaves nothing behind.
    EXPECT_FALSE(fs::exists(data.path() / "data" / "prefs.sqlite"));
}

TEST_F(PagesService, AMissingOrBrokenSettingsFileIsNamed) {
    std::string error;
    // The folder is still empty here; the next write adds a file cut off in the middle of its
    // JSON.
    EXPECT_FALSE(start(data.path(), true, error));
    EXPECT_THAT(error, HasSubstr("settings.json: in no content mount"));
    data.write("settings.json", "{\"pages\": {\"store\": ");
    EXPECT_FALSE(start(data.path(), true, error));
    EXPECT_THAT(error, HasSubstr(data.path().string() + ": settings.json: "));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST_F(PagesService, HeadlessRequestsAreDumpedAmongTheEventsInTheirOrder) {
    std::string error;
    auto rt = start(DRAGRACE_CONTENT_DIR, true, error);
    ASSERT_TRUE(rt) << error;
    auto& pages = *rt->world.service<engine::ExternalPages>();
    test::ErrorLog errors;
    rt->analytics->custom_event("first");
    // The only step: "first" is recorded before it and the rest after, so the store page must
    // carry the current frame number.
    rt->world.step(1.0f / 60);
    pages.open("https://store.example/store/apps/details?id=com.example.game");
    rt->analytics->custom_event("second");
    // A refused address is still recorded, and keeps its place between the two accepted pages.
    pages.open("javascript:alert(1)");
    pages.open("https://example.com/privacy");

    const engine::Value events = dump_events(*rt->analytics, rt->recorded_pages);
    ASSERT_TRUE(events.is_array());
    std::vector<std::string> order;
    for (const auto& e : events.as_array()) {
        const auto* name = e.find("name");
        const auto* url = e.find("url");
        // Custom events have a name and page entries a url; an entry with neither would
        // dereference null here.
        order.push_back(name ? name->as_string() : url->as_string());
    }
    EXPECT_THAT(order, testing::ElementsAre("first", "https://store.example/store/apps/details?id=com.example.game",
                                            "second", "javascript:alert(1)", "https://example.com/privacy"));
    // Index 0 is "first", 1 the store page, 2 "second" and 3 the refused address.
    const engine::Value& opened = events.as_array()[1];
    EXPECT_EQ(*opened.find("kind"), engine::Value("page"));
    EXPECT_EQ(*opened.find("frame"), engine::Value(rt->world.time().frame));
    EXPECT_FALSE(opened.find("refused"));
    ASSERT_TRUE(events.as_array()[3].find("refused"));
    EXPECT_THAT(events.as_array()[3].find("refused")->as_string(), HasSubstr("'javascript:'"));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_THAT(errors.lines[0], HasSubstr("refused to open \"javascript:alert(1)\""));
}

TEST_F(PagesService, WithoutPageRequestsTheEventsAreTheAnalyticsEvents) {
    std::string error;
    auto rt = start(DRAGRACE_CONTENT_DIR, true, error);
    ASSERT_TRUE(rt) << error;
    rt->analytics->track_event("A", "B", "C");
    EXPECT_EQ(dump_events(*rt->analytics, rt->recorded_pages),
              engine::Value(engine::Value::Array(rt->analytics->events())));
    // A null page record must give the same list as an empty one.
    EXPECT_EQ(dump_events(*rt->analytics, nullptr), engine::Value(engine::Value::Array(rt->analytics->events())));
}

}  // namespace
}  // namespace app
