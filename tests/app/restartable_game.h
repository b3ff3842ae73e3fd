#pragma once
// The game headless and in-process on the shipped content, with a data folder that outlives a
// run, so a test can quit and start again on the same saved progress. Script lines run through
// the automation runner; the ad journal and the analytics list are at hand to check against.

#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "game/frontend/language_manager.h"
#include "game/frontend/main_menu_controller.h"
#include "game/services/consent_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

class RestartableGame : public testing::Test {
protected:
    RestartableGame() {
        std::random_device seed;
        data = std::filesystem::temp_directory_path() / ("dragrace-headless-" + std::to_string(seed()));
    }
    ~RestartableGame() override {
        runner.reset();
        runtime.reset();
        std::filesystem::remove_all(data);
    }

    // A start of the game on the same data folder (the process quits before: the store closes).
    void start() {
        runner.reset();
        runtime.reset();
        // A new process starts with the scripts' process-wide fields as they are declared.
        game::ConsentScript::answered_this_run.reset();
        game::MainMenuController::isSecondLoad = game::MainMenuController::DirectLS = false;
        game::MainMenuController::language_id = 0;
        game::LanguageManager::showpanel = true;
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;  // the levels, as once the boot scene accepted them
        options.data_dir = data;
        options.seed = 1;
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        ASSERT_TRUE(runtime->load_first_scene("", error)) << error;
        output.str("");
        runner = std::make_unique<app::Runner>(*runtime, 60, output);
    }

    // Runs script lines (one runner per start, so a bot keeps driving); fails the test with the runner's message when a line fails.
    void run(const std::string& lines) {
        std::string error;
        auto script = app::parse_script(lines, "test.script", error);
        ASSERT_TRUE(script) << error;
        testing::internal::CaptureStderr();
        const int status = runner->run(*script);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << said;
        log += said;
    }

    // The listed events of one kind ("ads", "tracked", "custom"), oldest first.
    std::vector<engine::Value> events(std::string_view kind) const {
        std::vector<engine::Value> out;
        for (const engine::Value& e : runtime->analytics->events())
            if (e.find("kind")->as_string() == kind) out.push_back(e);
        return out;
    }
    // The ad journal as "event format placement" lines (the parts an entry has).
    std::vector<std::string> ad_lines() const {
        std::vector<std::string> out;
        for (const engine::Value& e : events("ads")) {
            std::string line = e.find("event")->as_string();
            for (const char* field : {"format", "placement"})
                if (const engine::Value* v = e.find(field)) line += " " + v->as_string();
            out.push_back(line);
        }
        return out;
    }
    std::int64_t frame() const { return runtime->world.time().frame; }

    std::filesystem::path data;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Runner> runner;  // one for the run: it keeps the bot's policy
    std::ostringstream output;
    std::string log;  // the engine's lines of every run so far
};

}  // namespace test_support
