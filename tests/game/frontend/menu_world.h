#pragma once
// A headless world for the menu scripts: scene files written by the test, the scene list of the
// game (level N at build index N + 1), an in-memory preference store, the analytics list, an ad
// network that notes what it is asked to show, a page service that records what it was asked to open and
// the deployment's page addresses. The clock steps 0.02 s frames.

#include "app/runtime.h"
#include "engine/core/external_pages.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "game/deployment.h"
#include "game/frontend/language_manager.h"
#include "game/frontend/main_menu_controller.h"
#include "game/race/game_manager.h"
#include "sdk/analytics/analytics.h"
#include "tests/support/content_dir.h"
#include "tests/support/recording_ad_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test {

class RecordedPages : public engine::ExternalPages {
public:
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

// The main menu's controller and language manager with the screens they switch, as scene nodes
// (a JSON list without brackets). The rival screen's play button is in it.
inline std::string menu_controller_nodes(const std::string& extra_controller_fields = "") {
    return R"(
  { "name": "Main", "components": [
      { "type": "MainMenuController", "MMPanel": "Main/Menu", "settingPanel": "Main/Settings", "FadePanel": "Fade",
        "loading": "Main/Loading", "RivalSelection": "Main/Rivals", "CarSelectPanel": "Main/CarSelect",
        "CarsSelectionEnvironment": "Showroom", "RivalsEnvironment": "RivalStage", "mainCamera": "Camera",
        "MMItems": ["Main/Menu/Play", "Main/Menu/Exit"],
        "myUI_images": ["Main/Menu/Title", "Main/Settings/Title"],
        "English_images": ["title", "settings"], "Arabic_images": ["title.ar", "settings.ar"],
        "openThisLEvel": 3)" + extra_controller_fields + R"( },
      { "type": "LanguageManager", "Splash": "Main/Splash", "LanguagePanel": "Main/LanguagePanel" } ],
    "children": [
      { "name": "Menu", "active": false, "children": [
          { "name": "Title", "components": [ { "type": "Image", "sprite": "title" } ] },
          { "name": "Play", "components": [ { "type": "PanelTween", "openness": 1 }, { "type": "PlayUIAnim", "delay": 0 } ] },
          { "name": "Exit", "components": [ { "type": "PanelTween", "openness": 1 }, { "type": "PlayUIAnim", "delay": 0.5 } ] } ] },
      { "name": "Settings", "active": false, "children": [ { "name": "Title", "components": [ { "type": "Image" } ] } ] },
      { "name": "Loading", "active": false },
      { "name": "CarSelect", "active": false },
      { "name": "Rivals", "active": false, "children": [
          { "name": "Play", "components": [ { "type": "Button" }, { "type": "selectOpponent", "MC": "Main" } ] } ] },
      { "name": "Splash", "active": false },
      { "name": "LanguagePanel" } ] },
  { "name": "Fade", "components": [ { "type": "PanelTween", "duration": 0.5 } ] },
  { "name": "Showroom", "active": false },
  { "name": "RivalStage", "active": false },
  { "name": "Camera" })";
}

inline constexpr std::string_view ads_node = R"(,
  { "name": "Ads", "components": [ { "type": "AdsManager" } ] })";

class MenuWorld {
public:
    static constexpr float dt = 0.02f;

    MenuWorld() {
        reset_statics();
        world.set_prefs(prefs.get());
        world.set_registry(&app::all_classes());
        world.set_service<engine::ExternalPages>(&pages);
        world.set_service<game::Deployment>(&deployment);
        for (int level = 1; level <= 10; ++level)
            content.write("scenes/" + std::to_string(level) + ".json",
                          R"({ "objects": [ { "name": "Level )" + std::to_string(level) + R"(" } ] })");
        content.write("scenes/Boot.json", R"({ "objects": [ { "name": "Boot" } ] })");
        content.write("scenes/Scene 0 (Day City I).json", R"({ "objects": [ { "name": "First race" } ] })");
    }
    ~MenuWorld() { reset_statics(); }
    MenuWorld(const MenuWorld&) = delete;
    MenuWorld& operator=(const MenuWorld&) = delete;

    static void reset_statics() {
        using game::MainMenuController;
        game::GameManager::Car_Index = game::GameManager::Enemy_Index = 0;
        game::GameManager::RatePopUpCounter = 0;
        game::GameManager::DontShowPop = false;
        MainMenuController::language_id = 0;
        MainMenuController::DirectLS = MainMenuController::isSecondLoad = false;
        MainMenuController::opponentName.clear();
        MainMenuController::currentLevel = 0;
        game::LanguageManager::showpanel = true;
    }

    // Writes scene "Menu" from the nodes (a JSON list without brackets) and loads it; the first
    // frame has not run yet.
    void load_menu(const std::string& nodes) {
        content.write("scenes/Menu.json", R"({ "objects": [)" + nodes + "\n] }");
        std::string error;
        ASSERT_TRUE(scenes.load_now("Menu", error)) << error;
    }
    // The error of a menu scene that does not load.
    std::string menu_load_error(const std::string& nodes) {
        content.write("scenes/Menu.json", R"({ "objects": [)" + nodes + "\n] }");
        std::string error;
        EXPECT_FALSE(scenes.load_now("Menu", error));
        return error;
    }

    // The load error of the nodes with `part` (a field and its value) taken out.
    std::string menu_load_error_without(std::string nodes, const std::string& part) {
        const auto at = nodes.find(part);
        EXPECT_NE(at, std::string::npos) << part;
        if (at != std::string::npos) nodes.erase(at, part.size());
        return menu_load_error(nodes);
    }

    void frame() { world.step(dt); }
    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) frame();
    }
    // Frames until `condition` holds (at most `limit` seconds); the game time it took.
    template <class Condition>
    double run_until(Condition condition, double limit = 30) {
        const double start = world.time().game;
        while (!condition() && world.time().game - start < limit) frame();
        return world.time().game - start;
    }

    engine::GameObject& object(const std::string& path) {
        engine::GameObject* found = world.find(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    bool active(const std::string& path) { return object(path).active_self(); }

    // Events of the analytics list of one kind, as "a b c" strings of the given fields.
    std::vector<std::string> events(std::string_view kind, std::vector<std::string> fields) const {
        std::vector<std::string> out;
        for (const engine::Value& event : analytics->events()) {
            if (event.find("kind")->as_string() != kind) continue;
            std::string line;
            for (const std::string& field : fields) line += (line.empty() ? "" : " ") + event.find(field)->as_string();
            out.push_back(line);
        }
        return out;
    }
    // What the ad network was asked to show: "interstitial MidScene1", "banner MainMenu".
    std::vector<std::string> ads() const { return ad_network.shows(); }
    std::vector<std::string> tracked() const { return events("tracked", {"category", "action", "label"}); }
    // The real time of the first event of a kind whose `field` is `value`; -1 when none.
    double time_of(std::string_view kind, std::string_view field, std::string_view value) const {
        for (const engine::Value& event : analytics->events())
            if (event.find("kind")->as_string() == kind && event.find(field) &&
                event.find(field)->as_string() == value)
                return event.find("real_time")->as_number();
        return -1;
    }

    test::ContentDir content;
    engine::World world;
    std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open_in_memory();
    RecordedPages pages;
    game::Deployment deployment{"https://play.example.com/store/apps/details?id=com.example.drag",
                                "https://play.example.com/store/apps/developer?id=Example+Games",
                                "https://example.com/privacy", "file:///nowhere/"};
    engine::SceneLoader loader{world, app::all_classes(), content.mounts()};
    engine::SceneManager scenes{world, loader, {"Boot", "Menu", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                                "Scene 0 (Day City I)"}};
    std::unique_ptr<sdk::Analytics> analytics = std::make_unique<sdk::Analytics>(world, content.path() / "data");
    test::RecordingAdNetwork ad_network{world};
};

}  // namespace test
