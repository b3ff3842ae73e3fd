// The menu scene as the game loads it: the garage's prices and stat bars against the cars'
// measured 400 m runs, the garage and rival-stage cars against the race cars, the rivals
// against the levels' opponents, and the language pictures of the menu.

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_loader.h"
#include "engine/sprites/sprite_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/frontend/activate_car.h"
#include "game/frontend/car_selection.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/new_leader_board.h"
#include "game/services/exit_prompt.h"
#include "game/services/sc_manager.h"
#include "tests/content/drag_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using content_test::car_file;
using content_test::DragRun;

constexpr int car_count = 10;

// The Menu scene built off-line (nothing joins a world, no script runs).
class MenuScene : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto built = loader_.build_file("scenes/Menu.json", error);
        ASSERT_TRUE(built) << error;
        build_ = std::move(*built);
    }
    void TearDown() override { content_test::reset_race_statics(); }

    template <class T>
    T* find() const {
        for (const auto& o : build_.objects)
            if (T* c = o->get_component<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_all() const {
        std::vector<T*> out;
        for (const auto& o : build_.objects)
            for (T* c : o->get_components<T>()) out.push_back(c);
        return out;
    }
    engine::GameObject* object(std::string_view path) const {
        for (engine::GameObject* root : build_.roots) {
            const auto slash = path.find('/');
            if (root->name() != path.substr(0, slash)) continue;
            return slash == std::string_view::npos ? root : root->find_child(path.substr(slash + 1));
        }
        return nullptr;
    }

    engine::World world_;
    engine::SceneLoader loader_{world_, content_test::game_registry(), DRAGRACE_CONTENT_DIR};
    engine::SceneBuild build_;
};

// Car indices ordered from the slowest to the fastest by a measured figure (ties keep the index order).
std::vector<int> order_by(const std::vector<float>& figure, bool lower_is_faster) {
    std::vector<int> order(figure.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return lower_is_faster ? figure[std::size_t(a)] > figure[std::size_t(b)] : figure[std::size_t(a)] < figure[std::size_t(b)];
    });
    return order;
}

template <class T>
void expect_rising_along(const std::vector<T>& values, const std::vector<int>& order, const char* what) {
    ASSERT_EQ(values.size(), order.size()) << what;
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(values[std::size_t(order[i - 1])], values[std::size_t(order[i])])
            << what << ": car " << order[i] << " is faster than car " << order[i - 1] << " but does not rank above it";
}

// Faster cars cost more, and the acceleration, top speed and handling bars rank the cars as
// their 400 m runs (perfect launch, perfect shifts) do.
TEST_F(MenuScene, PricesAndStatBarsFollowTheMeasuredRuns) {
    const auto* garage = find<game::Car_Selection>();
    ASSERT_NE(garage, nullptr);
    std::vector<float> times, top_speeds;
    std::printf("[ figures  ] car | 400 m | top speed m/s | price | bars: top speed, handling, acceleration\n");
    for (int i = 0; i < car_count; ++i) {
        const content_test::RunResult run = DragRun::manual(car_file(i, false), 0.8f);
        ASSERT_TRUE(run.finished) << "car " << i;
        times.push_back(run.time_400);
        top_speeds.push_back(run.top_speed);
    }
    ASSERT_EQ(garage->priceOfIndividualCar.size(), std::size_t(car_count));
    ASSERT_EQ(garage->topSpeed.size(), std::size_t(car_count));
    ASSERT_EQ(garage->handling.size(), std::size_t(car_count));
    ASSERT_EQ(garage->acceleration.size(), std::size_t(car_count));
    for (std::size_t i = 0; i < std::size_t(car_count); ++i)
        std::printf("[ figures  ] %3zu | %5.2f s | %5.1f | %5d | %.3f %.3f %.3f\n", i, times[i], top_speeds[i],
                    garage->priceOfIndividualCar[i], garage->topSpeed[i], garage->handling[i], garage->acceleration[i]);

    const std::vector<int> by_time = order_by(times, true);
    expect_rising_along(garage->priceOfIndividualCar, by_time, "price");
    expect_rising_along(garage->acceleration, by_time, "acceleration bar");
    expect_rising_along(garage->topSpeed, by_time, "top speed bar");
    expect_rising_along(garage->handling, by_time, "handling bar");
    expect_rising_along(garage->topSpeed, order_by(top_speeds, false), "top speed bar against the top speeds");
    // Car 0 is always owned; the bars are fill amounts.
    EXPECT_EQ(garage->priceOfIndividualCar[0], 0);
    for (const auto* bars : {&garage->topSpeed, &garage->handling, &garage->acceleration})
        for (float v : *bars) {
            EXPECT_GT(v, 0);
            EXPECT_LE(v, 1);
        }
}

// A car's paint and proportions, as the renderer sees them: body colours and sizes, the wheels' places.
struct Look {
    std::vector<std::string> parts;
    bool operator==(const Look&) const = default;
};
Look look_of(const engine::GameObject& visual_parent) {
    Look look;
    std::function<void(const engine::GameObject&, const std::string&)> walk = [&](const engine::GameObject& o,
                                                                                const std::string& path) {
        const engine::Vec3 p = o.transform().local_position, s = o.transform().local_scale;
        char line[256];
        std::snprintf(line, sizeof line, "%s at %.3f %.3f %.3f scale %.3f %.3f %.3f", path.c_str(), p.x, p.y, p.z, s.x, s.y, s.z);
        look.parts.emplace_back(line);
        if (const auto* mesh = o.get_component<engine::MeshRenderer>()) {
            const engine::Color a = mesh->color, b = mesh->color2;
            std::snprintf(line, sizeof line, "%s paint %.3f %.3f %.3f / %.3f %.3f %.3f", path.c_str(), a.r, a.g, a.b, b.r, b.g, b.b);
            look.parts.emplace_back(line);
        }
        for (const engine::GameObject* child : o.children())
            if (child->name() == "Visual" || child->name().starts_with("Wheel") || path.find("Visual") != std::string::npos)
                walk(*child, path + "/" + child->name());
    };
    for (const engine::GameObject* child : visual_parent.children())
        if (child->name() == "Visual" || child->name().starts_with("Wheel")) walk(*child, child->name());
    std::sort(look.parts.begin(), look.parts.end());
    return look;
}

// The garage shows the race cars, in race order, and no car in the menu is a vehicle.
TEST_F(MenuScene, GarageCarsLookLikeTheRaceCars) {
    const auto* garage = find<game::Car_Selection>();
    ASSERT_NE(garage, nullptr);
    ASSERT_EQ(garage->Cars.size(), std::size_t(car_count));
    content_test::Track track;
    for (int i = 0; i < car_count; ++i) {
        SCOPED_TRACE("car " + std::to_string(i));
        engine::GameObject* race_car = track.spawn(car_file(i, false), {0, 0, 0});
        ASSERT_NE(race_car, nullptr);
        ASSERT_TRUE(garage->Cars[std::size_t(i)]);
        const engine::GameObject* model = garage->Cars[std::size_t(i)]->find_child("Model");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(look_of(*model).parts, look_of(*race_car).parts);
        EXPECT_GT(look_of(*model).parts.size(), 10u);
    }
    for (const auto& o : build_.objects)
        EXPECT_TRUE(o->components().empty() || o->get_component<engine::Rigidbody>() == nullptr) << engine::path_of(*o);
}

// Rival k races in level k + 1 against that level's opponent car (index k + 1): the rival
// stage shows that car, and each rival's car is faster than the one before.
TEST_F(MenuScene, RivalsDriveTheirLevelsOpponentCars) {
    const auto* roster = find<game::New_LeaderBoard>();
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->opponentNames.size(), std::size_t(car_count));
    EXPECT_EQ(std::set<std::string>(roster->opponentNames.begin(), roster->opponentNames.end()).size(), std::size_t(car_count));
    ASSERT_EQ(roster->cars.size(), std::size_t(car_count));
    content_test::Track track;
    float previous_time = 1e9f;
    for (int level = 1; level < car_count; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::GameObject* opponent = track.spawn(car_file(level, true), {0, 0, 0});
        ASSERT_NE(opponent, nullptr);
        ASSERT_TRUE(roster->cars[std::size_t(level)]);
        const engine::GameObject* model = roster->cars[std::size_t(level)]->find_child("Model");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(look_of(*model).parts, look_of(*opponent).parts);
        const content_test::RunResult run = DragRun::automatic(car_file(level, true));
        ASSERT_TRUE(run.finished);
        EXPECT_LT(run.time_400, previous_time) << "the rival of level " << level << " is no stronger than the one before";
        previous_time = run.time_400;
    }
}

// Every picture with words in the menu changes with the language: it is in myUI_images (or the
// garage's status label, which the garage sets itself), with its English sprite as authored and
// the Arabic one named "<sprite>.ar".
TEST_F(MenuScene, EveryPictureWithWordsHasItsArabicPair) {
    std::string error;
    const engine::SpriteLibrary sprites = engine::load_sprites(DRAGRACE_CONTENT_DIR "/sprites", error);
    ASSERT_FALSE(sprites.sprites.empty()) << error;
    std::set<std::string> pictures;
    for (const auto& p : sprites.pictures()) pictures.insert(p.name);

    const auto* menu = find<game::MainMenuController>();
    const auto* garage = find<game::Car_Selection>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(garage, nullptr);
    ASSERT_EQ(menu->English_images.size(), menu->myUI_images.size());
    ASSERT_EQ(menu->Arabic_images.size(), menu->myUI_images.size());
    std::set<const engine::Image*> switched;
    for (std::size_t i = 0; i < menu->myUI_images.size(); ++i) {
        const engine::Image* image = menu->myUI_images[i].get();
        ASSERT_NE(image, nullptr) << "myUI_images " << i;
        SCOPED_TRACE(engine::path_of(image->game_object()));
        EXPECT_EQ(menu->English_images[i], image->sprite);
        EXPECT_EQ(menu->Arabic_images[i], image->sprite + ".ar");
        EXPECT_TRUE(pictures.contains(menu->Arabic_images[i])) << "no Arabic picture of '" << image->sprite << "'";
        switched.insert(image);
    }
    switched.insert(garage->BottomText.get());
    // The prompts outlive the menu and choose their own pictures ("X" or "X.ar") as they open.
    const auto* rate_us = find<game::SC_Manager>();
    const auto* exit_prompt = find<game::ExitPrompt>();
    ASSERT_NE(rate_us, nullptr);
    ASSERT_NE(exit_prompt, nullptr);
    for (const auto* list : {&rate_us->myUI_images, &exit_prompt->myUI_images})
        for (const auto& image : *list) {
            ASSERT_NE(image.get(), nullptr);
            EXPECT_TRUE(pictures.contains(image->sprite + ".ar")) << "no Arabic picture of '" << image->sprite << "'";
            switched.insert(image.get());
        }
    for (const std::string& s : {garage->englishCar, garage->englishCarlock})
        EXPECT_TRUE(pictures.contains(s + ".ar")) << s;
    EXPECT_EQ(garage->ArabicCar, garage->englishCar + ".ar");
    EXPECT_EQ(garage->ArabicCarlock, garage->englishCarlock + ".ar");

    int images = 0;
    for (const engine::Image* image : find_all<engine::Image>()) {
        if (image->sprite.empty()) continue;
        ++images;
        SCOPED_TRACE(engine::path_of(image->game_object()));
        EXPECT_TRUE(pictures.contains(image->sprite)) << "no sprite picture '" << image->sprite << "'";
        const bool has_words = pictures.contains(image->sprite + ".ar");
        EXPECT_TRUE(!has_words || switched.contains(image)) << "'" << image->sprite << "' has words but stays English";
    }
    EXPECT_GT(images, 80);
    // The chosen car's picture on the loading overlay: one per car.
    const auto* picture = find<game::Activate_Car>();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Car_Sprites.size(), std::size_t(car_count));
    for (const std::string& s : picture->Car_Sprites) EXPECT_TRUE(pictures.contains(s)) << s;
    // The garage's own faces are pictures without words: it sets them whatever the language.
    for (const std::string& face : {garage->selectCar, garage->unlockCar}) {
        EXPECT_TRUE(pictures.contains(face)) << face;
        EXPECT_FALSE(pictures.contains(face + ".ar")) << face << " has words";
    }
}

// Each screen lays out on the 1024 x 576 canvas: every picture inside it (the carousel's cards
// scroll past its edges), and no two buttons of a screen overlap, so a finger hits the one it sees.
TEST_F(MenuScene, ScreensFitTheCanvasAndTheirButtonsDoNotOverlap) {
    const auto inside = [](const engine::Rect& r) {
        return r.min.x >= -0.5f && r.min.y >= -0.5f && r.max().x <= 1024.5f && r.max().y <= 576.5f;
    };
    int placed = 0;
    for (const engine::Image* image : find_all<engine::Image>()) {
        const std::string path = engine::path_of(image->game_object());
        const auto* rect = image->game_object().get_component<engine::RectTransform>();
        if (!rect || path.find("/Carousel/Content/") != std::string::npos) continue;
        const engine::Rect bounds = rect->canvas_bounds();
        EXPECT_TRUE(inside(bounds)) << path << " lies at " << bounds.min.x << ", " << bounds.min.y << " size "
                                    << bounds.size.x << " x " << bounds.size.y;
        ++placed;
    }
    EXPECT_GT(placed, 80);

    for (const char* screen : {"Canvas/Mainmenu/MMPanel", "Canvas/Mainmenu/Settings", "Canvas/CarSelect",
                               "Canvas/CarSelect/BuyPanel", "Canvas/Rivals", "Canvas/RankTable"}) {
        SCOPED_TRACE(screen);
        const engine::GameObject* root = object(screen);
        ASSERT_NE(root, nullptr);
        std::vector<std::pair<std::string, engine::Rect>> buttons;
        for (const engine::Button* b : root->get_components_in_children<engine::Button>(true)) {
            const std::string path = engine::path_of(b->game_object());
            // The cards scroll; a sub-screen's buttons are checked with that screen.
            const bool sub_screen = !std::string(screen).ends_with("BuyPanel") && path.find("/BuyPanel/") != std::string::npos;
            if (path.find("/Carousel/Content/") != std::string::npos || sub_screen) continue;
            buttons.emplace_back(path, b->game_object().get_component<engine::RectTransform>()->canvas_bounds());
        }
        EXPECT_GE(buttons.size(), 2u);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const engine::Rect &a = buttons[i].second, &b = buttons[j].second;
                const bool apart = a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y || b.max().y <= a.min.y;
                EXPECT_TRUE(apart) << buttons[i].first << " overlaps " << buttons[j].first;
            }
    }
}

}  // namespace
