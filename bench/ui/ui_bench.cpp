// The UI's costs: painting and packing the sprite atlas, and drawing the race UI at 1024 x 576
// (CPU walk and GL submission; on Mesa's software renderer the GPU part is the CPU too).

#include "bench/ui/ui_scene.h"
#include "engine/sprites/sprite_atlas.h"
#include "tests/support/game_content.h"
#include "engine/ui_draw/ui_draw_list.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

namespace {

void AtlasBuild(benchmark::State& state) {
    std::string error;
    // Loaded once, outside the timed loop, so the time covers build_atlas and the tallies after it
    // but not the sprite loading.
    const auto library = engine::load_sprites(test::game_content(), error);
    if (library.sprites.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t pictures = 0, pages = 0;
    double filled = 0;
    for (auto _ : state) {
        auto atlas = engine::build_atlas(library, error);
        if (!atlas) {
            state.SkipWithError(error.c_str());
            return;
        }
        pictures = atlas->entries.size();
        pages = atlas->pages.size();
        double used = 0, total = 0;
        // Areas are summed as doubles: two 100 by 50 pictures on one 200 by 100 page give 10000
        // over 20000, a share of 0.5.
        for (const auto& [name, entry] : atlas->entries) used += double(entry.rect.width) * entry.rect.height;
        for (const engine::Bitmap& page : atlas->pages) total += double(page.width) * page.height;
        filled = total > 0 ? used / total : 0;
    }
    state.counters["pictures"] = double(pictures);
    state.counters["pages"] = double(pages);
    state.counters["filled_share"] = filled;  // of the pages' texels, pictures cover this much
}
BENCHMARK(AtlasBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void SpriteLoad(benchmark::State& state) {
    std::string error;
    for (auto _ : state) {
        auto library = engine::load_sprites(test::game_content(), error);
        // Keeps the optimizer from dropping the unused result. The library is destroyed at the end
        // of each pass, so the time includes freeing it.
        benchmark::DoNotOptimize(library);
    }
}
BENCHMARK(SpriteLoad)->Unit(benchmark::kMicrosecond);

std::unique_ptr<bench_ui::UiScene> scene;

// Opens the scene on first use and hands the same one to UiCollect and UiDraw. Neither steps it,
// so both measure the world as it stood after 240 frames. Callers must return on null.
bench_ui::UiScene* race_ui(benchmark::State& state) {
    std::string error;
    if (!scene) scene = bench_ui::open_ui_scene("1", 240, error);
    if (!scene) state.SkipWithError(error.c_str());
    return scene.get();
}

void UiCollect(benchmark::State& state) {
    auto* s = race_ui(state);
    if (!s) return;
    std::size_t items = 0;
    for (auto _ : state) items = engine::collect_ui(s->runtime->world).size();
    state.counters["items"] = double(items);
}
BENCHMARK(UiCollect)->Unit(benchmark::kMicrosecond);

void UiDraw(benchmark::State& state) {
    auto* s = race_ui(state);
    if (!s) return;
    for (auto _ : state) {
        s->painter->draw(s->runtime->world, 1024, 576);
        // GL may queue the draw and return early; waiting here charges its execution to this pass.
        glFinish();
    }
    state.counters["draw_calls"] = s->painter->draw_calls();
}
BENCHMARK(UiDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
