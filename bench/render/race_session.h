#pragma once
// A level-1 race, headless game logic driven by the perfect bot, drawn by a real Renderer into
// an offscreen 1024 × 576 target on SDL's offscreen GLES 3.0 context (Mesa's software
// renderer). Shared by the draw benchmark and the preview tool.

#include "app/automation/bot.h"
#include "app/runtime.h"
#include "engine/platform/window.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "game/race/game_manager.h"
#include "vehicle/chassis/vehicle.h"

#include "tests/support/gl_window.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace render_bench {

constexpr int width = 1024, height = 576;
constexpr float frame_step = 1.0f / 60;

class RaceSession {
public:
    // Null, with the reason, when there is no GL or the level does not load.
    static std::unique_ptr<RaceSession> open(const std::string& level, int car, std::string& error) {
        auto s = std::unique_ptr<RaceSession>(new RaceSession);
        engine::ScreenSettings screen;
        screen.width = 64;
        screen.height = 64;
        s->window = test_support::open_gl_window(screen, error);
        if (!s->window) return nullptr;
        s->renderer = engine::Renderer::create(error);
        if (!s->renderer) return nullptr;
        s->target = engine::RenderTarget::create(width, height, error);
        if (!s->target) return nullptr;
        s->data_dir = std::filesystem::temp_directory_path() / "dragrace-render-bench";
        std::filesystem::remove_all(s->data_dir);
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;  // the level scenes
        options.data_dir = s->data_dir;
        options.seed = 1;
        s->rt = app::Runtime::start(options, error);
        if (!s->rt) return nullptr;
        game::GameManager::Car_Index = car;
        game::GameManager::Enemy_Index = (car + 1) % 10;
        const auto load_start = std::chrono::steady_clock::now();
        if (!s->rt->load_first_scene(level, error)) return nullptr;
        s->load_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - load_start).count();
        s->bot.set_policy(*s->rt, app::Bot::Policy::Perfect);
        return s;
    }
    ~RaceSession() {
        rt.reset();
        std::filesystem::remove_all(data_dir);
    }

    void step() {
        bot.before_frame(*rt);
        rt->world.step(frame_step);
    }
    // Draws the current frame and waits for it; returns the microseconds it took.
    double draw() {
        target->bind();
        const auto start = std::chrono::steady_clock::now();
        renderer->draw(rt->world, width, height);
        glFinish();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        engine::RenderTarget::unbind();
        return us;
    }
    // The player's car (z along the strip), or null before it is spawned.
    const engine::GameObject* player() const {
        for (const auto* v : rt->world.find_all<vehicle::Vehicle>())
            if (v->game_object().compare_tag("Player")) return &v->game_object();
        return nullptr;
    }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::RenderTarget> target;
    std::unique_ptr<app::Runtime> rt;
    app::Bot bot;
    std::filesystem::path data_dir;
    double load_ms = 0;

private:
    RaceSession() = default;
};

}  // namespace render_bench
