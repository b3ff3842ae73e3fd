#pragma once
// Renderer: draws a world's 3D scene on GLES 3.0, then its post effects, in two steps: what
// to draw is gathered from the world as plain data (SceneFrame), then submitted. One forward pass:
//   opaque meshes → sky (behind them, at the far plane) → decals → see-through meshes →
//   particles → post effects (radial blur, motion blur).
// It draws through the main camera (engine::find_main_camera) or else the first active,
// enabled Camera, with the light and fog of the first Environment. Headless runs create none.
//
//   auto renderer = engine::Renderer::create(error);  // with the GL context current
//   renderer->draw(world, width, height);             // each frame, after world.step()

#include "engine/core/world.h"
#include "engine/render/scene_frame.h"

#include <memory>
#include <string>

namespace engine {

class Renderer {
public:
    // Compiles the shaders and, unless told not to, makes the surface shader's noise texture.
    // Null, with the reason, when the context cannot run them.
    static std::unique_ptr<Renderer> create(std::string& error, bool make_noise = true);
    // The surface shader's noise texture, drawn by the GPU on the current context (one that
    // shares objects with the renderer's, say on another thread while the renderer compiles;
    // finish its work before handing it over). 0, with the reason, when it cannot be drawn.
    static unsigned make_noise_texture(std::string& error);
    // The noise texture of a renderer created without one, before its first frame; the
    // renderer owns it from then on.
    void set_noise_texture(unsigned texture);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the world's 3D scene and post effects into the bound framebuffer, viewport
    // 0, 0, width, height: gather() then submit(). Without a camera it draws nothing.
    void draw(const World& world, int width, int height);
    // The frame's description for a picture of width x height (only their ratio counts).
    // Particles move by the world's scaled frame time of the frame just stepped, once a
    // frame however often it is gathered.
    SceneFrame gather(const World& world, int width, int height);
    // Draws a gathered frame: the scene, then its post effects (their history blended in).
    void submit(const SceneFrame& frame, int width, int height);

    // The parts of submit() for a frame drawn once more at another size, piece by piece (a
    // large screenshot over several frames); each keeps to the scissor rectangle set, if any.
    // The scene alone into the bound framebuffer (colour and depth cleared first); with
    // `rows` > 0 only rows `top` to `top + rows` (from the top) are wanted, and meshes and
    // decals that cannot reach them are left out (the scissor must hold drawing to them):
    void submit_scene(const SceneFrame& frame, int width, int height, int top = 0, int rows = 0);
    // Its post effects, from `scene` (the texture submit_scene drew into) into the bound
    // framebuffer; no history is blended in or kept. Nothing when the frame has none. A
    // framebuffer that holds only a band of the picture has the picture's row `offset_y`
    // (GL's rows, from the bottom) at its row 0.
    void submit_post(const SceneFrame& frame, unsigned scene, int width, int height, int offset_y = 0);

    // Links the programs of the kinds of surface that the world held when objects last
    // arrived (in view or not, active or not) and that no frame has drawn yet, so that the
    // first frame to show one (a new camera at a race's launch) does not; where post effects
    // may start, the next warm-up also draws each once in their surface, covering no pixel.
    // Best called once a frame is shown. Returns how many it linked.
    int link_ahead();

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
