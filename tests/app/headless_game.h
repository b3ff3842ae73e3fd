#pragma once
// The whole game headless, as `dragrace --headless` runs it, on fresh progress in a throw-away
// data folder: scripts run through the real automation runner, and what was sent is read back
// from the analytics list.

#include "app/automation/dump.h"
#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "game/frontend/main_menu_controller.h"
#include "game/race/game_manager.h"
#include "game/race/trigger_system.h"
#include "game/services/ads_manager.h"
#include "tests/support/content_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

class HeadlessGame : public testing::Test {
protected:
    HeadlessGame() { reset_statics(); }
    ~HeadlessGame() override {
        runtime.reset();
        reset_statics();
    }

    // The process-wide race and menu state a new process starts with.
    static void reset_statics() {
        using game::MainMenuController;
        game::GameManager::Reset();
        game::GameManager::Car_Index = game::GameManager::Enemy_Index = 0;
        game::TriggerSystem::Timer = false;
        MainMenuController::language_id = 0;
        MainMenuController::DirectLS = MainMenuController::isSecondLoad = false;
        MainMenuController::opponentName.clear();
        MainMenuController::currentLevel = 0;
    }

    // Starts the game in the first scene of the list; with `ads`, an ad manager stands by, as
    // the boot scene would leave one.
    void start(bool ads = true) {
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.data_dir = data.path() / "data";
        options.seed = 1;
        options.headless = true;
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        ASSERT_TRUE(runtime->load_first_scene("", error)) << error;
        if (ads) runtime->world.create("Ads").add_component<game::AdsManager>();
    }

    // Runs script lines; fails the test with the runner's message when a line fails.
    void run(const std::string& text) {
        std::string error;
        auto script = app::parse_script(text, "steps", error);
        ASSERT_TRUE(script) << error;
        std::ostringstream out;
        testing::internal::CaptureStderr();
        const int status = app::Runner(*runtime, 60, out).run(*script);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << err << out.str();
        output += out.str();
    }

    // The analytics events of the run as one line each: "tracked CATEGORY/ACTION/LABEL",
    // "custom NAME", "ad OPERATION PLACEMENT", "page URL"; only the kinds asked for.
    std::vector<std::string> events(std::vector<std::string> kinds = {"tracked", "custom"}) const {
        std::vector<std::string> lines;
        const engine::Value all = app::dump_events(*runtime->analytics, runtime->recorded_pages);
        for (const engine::Value& e : all.as_array()) {
            const std::string kind = e.find("kind")->as_string();
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
            const auto field = [&](const char* name) { return e.find(name)->as_string(); };
            if (kind == "tracked")
                lines.push_back(kind + " " + field("category") + "/" + field("action") + "/" + field("label"));
            else if (kind == "custom")
                lines.push_back(kind + " " + field("name"));
            else if (kind == "ad")
                lines.push_back(kind + " " + field("operation") + " " + field("placement"));
            else if (kind == "page")
                lines.push_back(kind + " " + field("url"));
            else
                lines.push_back(kind);
        }
        return lines;
    }

    test::ContentDir data;
    std::unique_ptr<app::Runtime> runtime;
    std::string output;
};

}  // namespace test_support
