// Every kind of surface gets a program that links: a part of the shader that only some kinds
// use (a pattern, gloss, the copies' variation, a decal's blend) would otherwise fail only
// in the scene that first shows such a surface.

#include "engine/render/surface_programs.h"

#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

namespace {

TEST(SurfacePrograms, EveryKindOfSurfaceLinks) {
    engine::ScreenSettings screen;
    screen.width = 32;
    screen.height = 32;
    std::string error;
    auto window = test_support::open_gl_window(screen, error);
    if (!window) GTEST_SKIP() << "no GLES 3.0 context: " << error;
    engine::SurfacePrograms programs;
    ASSERT_TRUE(programs.init(2, error)) << error;
    programs.begin_frame({});
    for (const auto& [pattern, name] : enum_entries(engine::SurfacePattern{}))
        for (auto mode : {engine::SurfaceMode::mesh, engine::SurfaceMode::decal_over, engine::SurfaceMode::decal_light})
            for (bool gloss : {false, true})
                for (bool variation : {false, true})
                    EXPECT_NE(programs.use({pattern, mode, gloss, variation}), nullptr)
                        << name << " mode " << int(mode) << " gloss " << gloss << " variation " << variation;
}

}  // namespace
