#pragma once
// LargeScreenshot: one frame drawn once more at a multiple of the screen size, a piece each
// frame, so that the frames around a screenshot stay on time. It keeps the frame's gathered
// scene and UI (plain data holding the textures they use), and each advance() does the next
// piece: a target made (one a frame: Mesa's software renderer clears each one's memory, some
// 20 ms or more for 4096 x 2304), or a band of rows (a scissor rectangle) of the scene (without
// the meshes that cannot reach it) into a target of the picture's size. With no post effects
// the UI of a band goes over it there and the band is read back. With post effects, which read
// all of the scene (the radial blur reaches to the middle), the scene is drawn whole first;
// then each band gets its post effects and its UI in a target of a band's size (the picture's
// rows reach it through a shifted viewport, the UI's through its quads moved by as much) and
// is read back from there, so no second target of the picture's size is made. The scene is
// drawn at the picture's own pixel positions: the same arithmetic gives the same pixels even
// where a pattern's stripes alias, so the picture is the one a single draw at that size gives.
//
// Given the time left in a frame, a piece is made as large as that time allows by what the
// pieces before cost (bands shorter than their largest, the shortest in a frame already over
// its time, a target only in a frame not yet over it), so the frames drawing a picture keep
// to their budget where they can; after a few frames without room it goes on anyway, and
// behind the pace that completes it in some two seconds it does whole pieces.
//
//   LargeScreenshot shot(std::move(scene), std::move(ui), 4096, 2304, files, letterbox);
//   each frame, after its own drawing:  if (shot.advance(renderer, painter, error, left_ms)) save(shot.take());

#include "engine/math/color.h"
#include "engine/platform/pixels.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/ui_draw/ui_painter.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace app {

// Rows a piece at most: of the scene, and of the post effects with the UI over them (with no
// post effects, the UI goes with the scene's band). Halves of the software renderer's 64-pixel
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

    // A picture is complete within this many advance() calls (some two seconds): behind that
    // pace, a piece is done whole whatever time the frame has left.
    static constexpr int frames_to_draw = 120;

    // Whether GL can draw a picture of this size at all.
    static bool fits(int width, int height);

    // Does the next piece and leaves the window's framebuffer bound, without a scissor; a
    // piece that fits in `budget_ms` by what the ones before cost, or nothing. True once the
    // picture is complete, or given up: then with `error` (a target GL would not make).
    bool advance(engine::Renderer& renderer, engine::UiPainter& painter, std::string& error,
                 double budget_ms = std::numeric_limits<double>::infinity());
    bool complete() const { return step_ == Step::done; }
    // The complete picture (moved out); its targets are let go as soon as it is read.
    std::shared_ptr<const engine::Pixels> take() { return std::move(picture_); }
    const std::vector<std::filesystem::path>& files() const { return files_; }
    int draw_calls() const { return draw_calls_; }  // of the last piece
    bool made_target() const { return made_target_; }  // the last piece made a target
    // A complete picture's targets, for the next one (each costs a frame to make); given to
    // one not yet begun, it takes those of its size instead of making new ones.
    std::vector<std::unique_ptr<engine::RenderTarget>> leftovers() { return std::move(spares_); }
    void reuse(std::vector<std::unique_ptr<engine::RenderTarget>> targets);
    // Another picture waits: the scene's depth is kept for it, not let go once drawn (its
    // target is the slowest piece to make, a frame of its own).
    void keep_for_next() { keep_for_next_ = true; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    enum class Step { make_scene, make_depth, make_band, scene, post, done };
    // The picture's row (GL's, from the bottom) at the band target's row 0, for the band from
    // row_ (from the top): the band lies in the target's top rows.
    int offset_y() const;
    // The UI over the band's rows of `target` (the scene's, or the band target with the UI
    // moved to it), then those read back.
    void finish_band(engine::UiPainter& painter, int rows, bool in_band_target);
    using Targets = std::vector<std::unique_ptr<engine::RenderTarget>>;
    // The spare of this size with at least these parts, or spares_.end().
    Targets::iterator find_spare(int width, int height, engine::RenderTarget::Parts parts);
    // A target of this size and these parts: a spare, else a new one (`made`). Null, with
    // `error`, when GL refuses.
    std::unique_ptr<engine::RenderTarget> target(int width, int height, engine::RenderTarget::Parts parts, bool& made,
                                                 std::string& error);
    // Whether a piece estimated at `cost_ms` is done now: it fits in `budget_ms`, or `frames`
    // frames went by without room for it.
    bool afford(double cost_ms, double budget_ms, int frames);
    // Whether the picture is behind the pace that completes it in time, at its `frames`th frame.
    bool behind(int frames) const;

    engine::SceneFrame scene_;
    engine::UiFrame ui_, ui_band_;
    int width_, height_;
    std::vector<std::filesystem::path> files_;
    engine::Color letterbox_;
    Bands bands_;
    bool post_;  // the scene has post effects
    Step step_ = Step::make_scene;
    int row_ = 0;  // the next band starts here, from the top
    int draw_calls_ = 0;
    bool made_target_ = false;
    bool keep_for_next_ = false;
    int band_rows_ = 0;  // of the band target
    // The scene at the picture's size (a texture the post effects sample, when they run),
    // with a depth buffer while the scene is drawn; with post effects, the band target.
    std::unique_ptr<engine::RenderTarget> scene_target_, band_;
    Targets spares_;  // before it begins, or once complete
    std::shared_ptr<engine::Pixels> picture_;
    // What pieces cost: milliseconds a row of the scene's bands and of the post effects',
    // and a megabyte of a new target; frames in a row without room for a piece.
    double row_ms_[2] = {0.1, 0.06}, megabyte_ms_ = 1.5;
    int waited_ = 0;
    int frames_ = 0;  // advance() calls so far
};

}  // namespace app
