#pragma once
// LargeScreenshot: one frame drawn once more at a multiple of the screen size, a piece each
// frame, so that the frames around a screenshot stay on time. It keeps the frame's gathered
// scene and UI (plain data holding the textures they use), and each advance() draws the next
// band of rows into one large target, a scissor rectangle a band: first the whole scene,
// then its post effects (they read the whole scene: the radial blur reaches to the middle),
// then the UI, then the rows read back a strip at a time. Drawn so, band by band with the
// same matrices, the picture is the one a single draw at that size gives.
//
//   LargeScreenshot shot(std::move(scene), std::move(ui), 4096, 2304, files);
//   each frame, after its own drawing:  if (shot.advance(renderer, painter)) save(shot.take());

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

// Rows a piece, for each step (multiples of the software renderer's 64-pixel tiles).
struct ScreenshotBands {
    int scene = 64, post = 128, ui = 256, read = 256;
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

    // Draws the next piece into its own targets (made with the first piece) and leaves the
    // window's framebuffer bound, without a scissor. True once the picture is complete;
    // false, with `error`, when its targets cannot be made (the picture is then given up).
    bool advance(engine::Renderer& renderer, engine::UiPainter& painter, std::string& error);
    bool complete() const { return step_ == Step::done; }
    // The complete picture (moved out); its targets are let go as soon as it is read.
    std::shared_ptr<const engine::Pixels> take() { return std::move(picture_); }
    const std::vector<std::filesystem::path>& files() const { return files_; }
    int draw_calls() const { return draw_calls_; }  // of the last piece
    int width() const { return width_; }
    int height() const { return height_; }

private:
    enum class Step { scene, post, ui, read, done };
    [[nodiscard]] bool make_targets(std::string& error);
    int band_rows() const;
    void next_band();

    engine::SceneFrame scene_;
    engine::UiFrame ui_;
    int width_, height_;
    std::vector<std::filesystem::path> files_;
    engine::Color letterbox_;
    Bands bands_;
    Step step_ = Step::scene;
    int row_ = 0;  // the next band starts here, from the top
    int draw_calls_ = 0;
    // The scene goes into `scene_target_` (sampled by the post effects) when it has post
    // effects, else straight into `picture_target_`, where the UI goes.
    std::unique_ptr<engine::RenderTarget> scene_target_, picture_target_;
    std::shared_ptr<engine::Pixels> picture_;
};

}  // namespace app
