#pragma once
// A race level loaded headless with the UI painter drawing it into an offscreen GLES 3.0
// window: shared by the UI benchmark and the preview tool.

#include "app/runtime.h"
#include "engine/platform/window.h"
#include "engine/sprites/sprite_loader.h"
#include "engine/ui/sprite_sizes.h"
#include "engine/ui_draw/ui_painter.h"
#include "sdk/tween/panel_tween.h"
#include "tests/support/gl_window.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench_ui {

struct UiScene {
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<engine::Window> window;
    engine::SpriteLibrary sprites;
    std::unique_ptr<engine::UiPainter> painter;
};

// The level `scene` at 1024 x 576, `frames` frames in. Null, with the reason, on failure.
inline std::unique_ptr<UiScene> open_ui_scene(const std::string& scene, int frames, std::string& error) {
    auto s = std::make_unique<UiScene>();
    const auto data_dir = std::filesystem::temp_directory_path() / "dragrace-ui-bench";
    std::filesystem::remove_all(data_dir);
    app::RuntimeOptions options;
    options.content_dir = DRAGRACE_CONTENT_DIR;
    options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;  // the level scenes
    options.data_dir = data_dir;
    options.seed = 1;
    s->runtime = app::Runtime::start(options, error);
    if (!s->runtime) return nullptr;
    s->sprites = engine::load_sprites(s->runtime->content, error);
    if (s->sprites.sprites.empty()) return nullptr;
    auto* sizes = new engine::SpriteSizes;  // lives as long as the process, like the lead's
    if (!engine::fill_sprite_sizes(s->sprites, *sizes, error)) return nullptr;
    s->runtime->world.set_service<engine::SpriteSizes>(sizes);
    engine::ScreenSettings& screen = s->runtime->world.screen();
    screen.width = 1024;
    screen.height = 576;
    s->window = test_support::open_gl_window(screen, error);
    if (!s->window) return nullptr;
    s->painter = engine::UiPainter::create(s->sprites, error);
    if (!s->painter) return nullptr;
    s->painter->set_object_alpha([](const engine::GameObject& o) {
        const auto* tween = o.get_component<sdk::PanelTween>();
        return tween ? tween->openness : 1.0f;
    });
    if (!s->runtime->load_first_scene(scene, error)) return nullptr;
    for (int i = 0; i < frames; ++i) s->runtime->world.step(1.0f / 60);
    // The game fixes the screen at 1024 x 576 itself; keep the window in step.
    s->window->apply(screen);
    return s;
}

}  // namespace bench_ui
