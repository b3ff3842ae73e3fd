#pragma once
// The whole game headless, as `dragrace --headless` runs it, in the test process, on fresh
// progress in a data folder that outlives a run: a test may start the game again on what the
// last run saved, as after a restart. Script lines run through the real automation runner
// (one per start, so a bot keeps driving), and what was sent is read back from the event list.

#include "app/automation/dump.h"
#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "game/frontend/language_manager.h"
#include "game/frontend/main_menu_controller.h"
#include "game/progress/consent.h"
#include "game/race/game_manager.h"
#include "game/race/trigger_system.h"
#include "game/services/consent_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class HeadlessGame : public testing::Test {
protected:
    HeadlessGame() {
        std::random_device seed;
        data = std::filesystem::temp_directory_path() / ("dragrace-headless-" + std::to_string(seed()));
        reset_statics();
    }
    ~HeadlessGame() override {
        runner.reset();
        runtime.reset();
        reset_statics();
        std::filesystem::remove_all(data);
    }

    // The process-wide race, menu and consent state a new process starts with.
    static void reset_statics() {
        using game::MainMenuController;
        game::GameManager::Reset();
        game::GameManager::Car_Index = game::GameManager::Enemy_Index = 0;
        game::TriggerSystem::Timer = false;
        MainMenuController::language_id = 0;
        MainMenuController::DirectLS = MainMenuController::isSecondLoad = false;
        MainMenuController::opponentName.clear();
        MainMenuController::currentLevel = 0;
        game::LanguageManager::showpanel = true;
        game::ConsentScript::answered_this_run.reset();
    }

    // A start of the game on the data folder, in the first scene of the list (a run before it
    // ends first: its store closes).
    void start() {
        open();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(runtime->load_first_scene("", error)) << error;
    }
    // A start in the menu, as the bootstrap opens it once the levels are accepted, with the
    // consent dialog answered yes on an earlier start: the menu's own ad manager starts the ad
    // network with consent.
    void start_in_menu() {
        open();
        if (HasFatalFailure()) return;
        game::record_consent(*runtime->prefs, game::ConsentAnswer::Yes);
        std::string error;
        ASSERT_TRUE(runtime->load_first_scene("Menu", error)) << error;
    }

    // Runs script lines; fails the test with the runner's message when a line fails.
    void run(const std::string& lines) {
        std::string error;
        auto script = app::parse_script(lines, "steps", error);
        ASSERT_TRUE(script) << error;
        testing::internal::CaptureStderr();
        const int status = runner->run(*script);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << said << output.str();
        log += said;
    }

    // The listed events of one kind ("ads", "tracked", "custom"), oldest first, as recorded.
    std::vector<engine::Value> entries(std::string_view kind) const {
        std::vector<engine::Value> out;
        for (const engine::Value& e : runtime->analytics->events())
            if (e.find("kind")->as_string() == kind) out.push_back(e);
        return out;
    }
    // The events of the run as one line each: "tracked CATEGORY/ACTION/LABEL", "custom NAME",
    // "ads EVENT FORMAT PLACEMENT" (the ad journal's entries, with the parts they have),
    // "page URL"; only the kinds asked for.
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
    // The ad journal as "EVENT FORMAT PLACEMENT" lines.
    std::vector<std::string> ad_lines() const {
        std::vector<std::string> lines = events({"ads"});
        for (std::string& line : lines) line.erase(0, std::string_view("ads ").size());
        return lines;
    }
    std::int64_t frame() const { return runtime->world.time().frame; }

    std::filesystem::path data;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Runner> runner;  // one per start: it keeps the bot's policy
    std::ostringstream output;            // what the scripts of the current start printed
    std::string log;                      // the engine's lines of every run so far

private:
    void open() {
        runner.reset();
        runtime.reset();
        reset_statics();
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;  // the levels, as once the boot scene accepted them
        options.data_dir = data;
        options.seed = 1;
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        output.str("");
        runner = std::make_unique<app::Runner>(*runtime, 60, output);
    }
};

}  // namespace test_support
