#pragma once
// Renderer: draws a world's 3D scene on GLES 3.0, then its post effects. One forward pass:
//   opaque meshes → sky (behind them, at the far plane) → decals → see-through meshes →
//   particles → post effects (radial blur, motion blur).
// It draws through the main camera (engine::find_main_camera) or else the first active,
// enabled Camera, with the light and fog of the first Environment. Headless runs create none.
//
//   auto renderer = engine::Renderer::create(error);  // with the GL context current
//   renderer->draw(world, width, height);             // each frame, after world.step()

#include "engine/core/world.h"

#include <memory>
#include <string>

namespace engine {

class Renderer {
public:
    // Compiles the shaders. Null, with the reason, when the context cannot run them.
    static std::unique_ptr<Renderer> create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the world's 3D scene and post effects into the bound framebuffer, viewport
    // 0, 0, width, height. Without a camera it draws nothing. Particles move by the world's
    // scaled frame time of the frame just stepped.
    void draw(const World& world, int width, int height);

    struct Stats {
        int draw_calls = 0;
        int triangles = 0;
    };
    const Stats& stats() const;  // of the last draw

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
