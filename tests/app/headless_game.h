#pragma once
// The whole game headless, as `dragrace --headless` runs it, on fresh progress in a throw-away
// data folder: scripts run through the real automation runner, and what was sent is read back
// from the analytics list. The player said yes to the consent dialog on an earlier start, so
// the menu's own ad manager starts the ad network with consent.

#include "app/automation/dump.h"
#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "game/frontend/main_menu_controller.h"
#include "game/race/game_manager.h"
#include "game/race/trigger_system.h"
#include "game/progress/consent.h"
#include "game/services/consent_script.h"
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
        game::ConsentScript::answered_this_run.reset();
    }

    // Starts the game in the menu, as the bootstrap opens it once the levels are accepted.
    void start() {
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;  // the levels, as once the boot scene accepted them
        options.data_dir = data.path() / "data";
        options.seed = 1;
        options.headless = true;
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        game::record_consent(*runtime->prefs, game::ConsentAnswer::Yes);
        ASSERT_TRUE(runtime->load_first_scene("Menu", error)) << error;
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
    // "custom NAME", "ads EVENT FORMAT PLACEMENT" (the ad journal's entries, with the parts they
    // have), "page URL"; only the kinds asked for.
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
            else if (kind == "ads") {
                std::string line = kind + " " + field("event");
                for (const char* part : {"format", "placement"})
                    if (e.find(part)) line += " " + field(part);
                lines.push_back(line);
            }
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
