#pragma once
// LargeScreenshot: one frame drawn once more at a multiple of the screen size, a piece each
// frame, so that the frames around a screenshot stay on time. It keeps the frame's gathered
// scene and UI (plain data holding the textures they use), and each advance() does the next
// piece into one large target, a band of rows at a time (a scissor rectangle): a target made
// (one a frame: Mesa's software renderer clears each one's memory, some 20 ms for 4096 x
// 2304), or the scene of a band (without the meshes that cannot reach it); with post
// effects, the scene is drawn whole first, since they read all of it (the radial blur
// reaches to the middle), then each band gets its post effects. The UI of a band goes over
// it and the band is read back at once. Drawn so, band by band with the same matrices and
// the same pixel positions, the picture is the one a single draw at that size gives.
//
//   LargeScreenshot shot(std::move(scene), std::move(ui), 4096, 2304, files, letterbox);
//   each frame, after its own drawing:  if (shot.advance(renderer, painter, error)) save(shot.take());

#include "engine/math/color.h"
#include "engine/platform/pixels.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/ui_draw/ui_painter.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app {

// Rows a piece: of the scene, and of the post effects with the UI over them (with no post
// effects, the UI goes with the scene's band). Halves of the software renderer's 64-pixel
// tiles or whole ones: on it a band of either costs about a third of a frame at the screen's
// size, and a 4096 x 2304 picture takes 72 scene bands and 36 post-effect bands.
struct ScreenshotBands {
    int scene = 32, post = 64;
};

class LargeScreenshot {
public:
    using Bands = ScreenshotBands;
    LargeScreenshot(engine::SceneFrame scene, engine::UiFrame ui, int width, int height,
                    std::vector<std::filesystem::path> files, engine::Color letterbox, Bands bands = {});
    LargeScreenshot(const LargeScreenshot&) = delete;
    LargeScreenshot& operator=(const LargeScreenshot&) = delete;

    // Whether GL can draw a picture of this size at all.
    static bool fits(int width, int height);

    // Does the next piece and leaves the window's framebuffer bound, without a scissor. True
    // once the picture is complete, or given up: then with `error` (a target GL would not make).
    bool advance(engine::Renderer& renderer, engine::UiPainter& painter, std::string& error);
    bool complete() const { return step_ == Step::done; }
    // The complete picture (moved out); its targets are let go as soon as it is read.
    std::shared_ptr<const engine::Pixels> take() { return std::move(picture_); }
    const std::vector<std::filesystem::path>& files() const { return files_; }
    int draw_calls() const { return draw_calls_; }  // of the last piece
    // A complete picture's targets, for the next one (each costs a frame to make); given to
    // one not yet begun, it takes those of its size instead of making new ones.
    std::vector<std::unique_ptr<engine::RenderTarget>> leftovers() { return std::move(spares_); }
    void reuse(std::vector<std::unique_ptr<engine::RenderTarget>> targets);
    int width() const { return width_; }
    int height() const { return height_; }

private:
    enum class Step { make_scene, make_depth, scene, make_picture, post, done };
    // The band of rows from row_ (from the top) into the picture: the UI over it, then read back.
    void finish_band(engine::UiPainter& painter, int rows);
    // A colour target of the picture's size (a texture if `texture`): a spare, else a new one
    // (`made`). Null, with `error`, when GL refuses.
    std::unique_ptr<engine::RenderTarget> target(bool texture, bool& made, std::string& error);

    engine::SceneFrame scene_;
    engine::UiFrame ui_;
    int width_, height_;
    std::vector<std::filesystem::path> files_;
    engine::Color letterbox_;
    Bands bands_;
    bool post_;  // the scene has post effects
    Step step_ = Step::make_scene;
    int row_ = 0;  // the next band starts here, from the top
    int draw_calls_ = 0;
    // With post effects the scene goes into `scene_target_` (a texture they sample) and they
    // go into `picture_target_`; else the scene goes straight into `picture_target_`. Either
    // has a depth buffer while the scene is drawn. The UI goes into `picture_target_`.
    std::unique_ptr<engine::RenderTarget> scene_target_, picture_target_;
    std::vector<std::unique_ptr<engine::RenderTarget>> spares_;  // before it begins, or once complete
    std::shared_ptr<engine::Pixels> picture_;
};

}  // namespace app
