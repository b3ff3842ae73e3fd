#include "app/large_screenshot.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace app {

namespace {

using clock = std::chrono::steady_clock;

double ms_since(clock::time_point start) {
    return std::chrono::duration<double, std::milli>(clock::now() - start).count();
}

double megabytes(int width, int height) { return double(width) * double(height) * 4 / (1024.0 * 1024.0); }

// Rows a band has at least when the time left cuts it short, and the frames in a row that may
// go without a piece.
constexpr int shortest_band = 16;
constexpr int patience = 4;
// Of LargeScreenshot::frames_to_draw, those before the pace counts: the targets are made.
constexpr int frames_to_begin = 8;
// Kept free of the time left, for frames that cost more than the ones before did.
constexpr double margin_ms = 1.5;

}  // namespace

LargeScreenshot::LargeScreenshot(engine::SceneFrame scene, engine::UiFrame ui, int width, int height,
                                 std::vector<std::filesystem::path> files, engine::Color letterbox, Bands bands)
    : scene_(std::move(scene)),
      ui_(std::move(ui)),
      width_(width),
      height_(height),
      files_(std::move(files)),
      letterbox_(letterbox),
      bands_(bands),
      post_(scene_.drawn && scene_.amounts.any()) {
    bands_.scene = std::max(1, bands_.scene);
    bands_.post = std::max(1, bands_.post);
    band_rows_ = std::min(height_, bands_.post);
    if (post_) ui_band_ = ui_;
}

bool LargeScreenshot::fits(int width, int height) {
    const int largest = engine::RenderTarget::largest_side({.depth = true, .texture = true});
    return width > 0 && height > 0 && width <= largest && height <= largest;
}

int LargeScreenshot::offset_y() const { return height_ - row_ - band_rows_; }

// Whether the rows drawn by frame `frames` are fewer than the pace that completes the picture
// in frames_to_draw frames (the scene's rows, then the post effects' when they run).
bool LargeScreenshot::behind(int frames) const {
    const long long total = (post_ ? 2LL : 1LL) * height_;
    const long long done = step_ == Step::post ? height_ + row_ : step_ == Step::scene ? row_ : 0;
    return done * (frames_to_draw - frames_to_begin) < total * (frames - frames_to_begin);
}

// Whether a piece estimated at `cost_ms` is done in this frame: it fits in the time left, or
// `frames` frames went by without room for it.
bool LargeScreenshot::afford(double cost_ms, double budget_ms, int frames) {
    if (cost_ms <= budget_ms - margin_ms || waited_ >= frames) {
        waited_ = 0;
        return true;
    }
    ++waited_;
    return false;
}

void LargeScreenshot::finish_band(engine::UiPainter& painter, int rows, bool in_band_target) {
    engine::RenderTarget& target = in_band_target ? *band_ : *scene_target_;
    if (in_band_target) {
        // The UI's quads where the band target has the band's rows (GL's rows, from the bottom).
        const float down = float(offset_y());
        for (std::size_t i = 0; i < ui_.vertices.size(); ++i) ui_band_.vertices[i].y = ui_.vertices[i].y - down;
        target.bind_rows(0, rows);
        painter.submit(ui_band_, width_, band_rows_);
    } else {
        target.bind_rows(row_, rows);
        painter.submit(ui_, width_, height_);
    }
    draw_calls_ += painter.draw_calls();
    engine::RenderTarget::end_rows();
    // The rows are taken as they are read: no pass over the whole picture in one frame.
    picture_->rgba.resize(std::size_t(width_) * std::size_t(row_ + rows) * 4);
    picture_->height = row_ + rows;
    target.read_rows(in_band_target ? 0 : row_, rows, *picture_, row_);
}

bool LargeScreenshot::advance(engine::Renderer& renderer, engine::UiPainter& painter, std::string& error,
                              double budget_ms) {
    draw_calls_ = 0;
    made_target_ = false;
    if (step_ == Step::done) return true;
    if (behind(++frames_)) budget_ms = std::numeric_limits<double>::infinity();
    const auto give_up = [&] {
        scene_target_.reset();
        band_.reset();
        picture_.reset();
        step_ = Step::done;
        return true;
    };
    // Targets are made when the picture is drawn, not when it is asked for: several presses
    // in a row hold one picture's targets at a time. Each one made takes a frame of its own,
    // and only one that has room for it (or has waited long enough); one left by the picture
    // before is taken at once.
    while (step_ == Step::make_scene || step_ == Step::make_depth || step_ == Step::make_band) {
        if (step_ == Step::make_band && !post_) {
            step_ = Step::scene;
            break;
        }
        const int w = width_, h = step_ == Step::make_band ? band_rows_ : height_;
        // The scene's target is a texture when post effects read it; the band's never is.
        const engine::RenderTarget::Parts parts{.depth = false, .texture = step_ == Step::make_scene && post_};
        const bool spare =
            step_ == Step::make_depth ? scene_target_->has_depth() : find_spare(w, h, parts) != spares_.end();
        const double mb = megabytes(w, h);
        // A new target rarely fits: it is made in a frame not yet over its time, or at last in any.
        if (!spare && !afford(mb * megabyte_ms_, budget_ms, budget_ms > 0 ? patience : 4 * patience))
            return false;
        const auto making = clock::now();
        bool made = false;
        if (step_ == Step::make_scene) {
            scene_target_ = target(w, h, parts, made, error);
            if (!scene_target_) return give_up();
            step_ = Step::make_depth;
        } else if (step_ == Step::make_depth) {
            made = !scene_target_->has_depth();
            if (!scene_target_->add_depth(error)) return give_up();
            picture_ = std::make_shared<engine::Pixels>();
            picture_->width = width_;
            picture_->rgba.reserve(std::size_t(width_) * std::size_t(height_) * 4);
            step_ = Step::make_band;
        } else {
            band_ = target(w, h, parts, made, error);
            if (!band_) return give_up();
            step_ = Step::scene;
        }
        if (made) {
            made_target_ = true;
            megabyte_ms_ = 0.5 * megabyte_ms_ + 0.5 * ms_since(making) / mb;
            return false;
        }
    }
    const bool scene_band = step_ == Step::scene;
    int rows = std::min(scene_band ? bands_.scene : bands_.post, height_ - row_);
    double& row_ms = row_ms_[scene_band ? 0 : 1];
    if (std::isfinite(budget_ms)) {
        const int fit = int(std::clamp((budget_ms - margin_ms) / row_ms, 0.0, double(rows)));
        if (budget_ms <= 0) {
            // A frame already over its time is not saved by leaving the piece out, but need
            // not be made much longer: the shortest band keeps the picture going.
            rows = std::min(rows, shortest_band);
            waited_ = 0;
        } else if (fit >= shortest_band) {
            rows = std::min(rows, fit / shortest_band * shortest_band);
            waited_ = 0;
        } else if (afford(row_ms * shortest_band, budget_ms, patience)) {
            rows = std::min(rows, shortest_band);
        } else {
            return false;
        }
    }
    const auto drawing = clock::now();
    if (scene_band) {
        scene_target_->bind_rows(row_, rows);
        scene_target_->clear(letterbox_);
        if (scene_.drawn) {
            renderer.submit_scene(scene_, width_, height_, row_, rows);
            draw_calls_ += renderer.stats().draw_calls;
        }
        if (!post_) finish_band(painter, rows, false);
    } else {
        band_->bind_rows(0, rows);
        renderer.submit_post(scene_, scene_target_->texture(), width_, height_, offset_y());
        draw_calls_ += renderer.stats().draw_calls;
        finish_band(painter, rows, true);
    }
    engine::RenderTarget::end_rows();
    engine::RenderTarget::unbind();  // the window's
    row_ms = 0.7 * row_ms + 0.3 * ms_since(drawing) / double(rows);
    row_ += rows;
    if (row_ < height_) return false;
    row_ = 0;
    if (scene_band && post_) {
        if (!keep_for_next_) scene_target_->drop_depth();  // the post effects read colour only
        step_ = Step::post;
        return false;
    }
    // Nothing drawn from them is left: the frame's textures may go, and the targets with
    // this picture unless the next one takes them.
    step_ = Step::done;
    spares_.clear();
    for (auto* t : {&scene_target_, &band_})
        if (*t) spares_.push_back(std::move(*t));
    scene_ = {};
    ui_ = {};
    ui_band_ = {};
    return true;
}

void LargeScreenshot::reuse(std::vector<std::unique_ptr<engine::RenderTarget>> targets) {
    if (step_ == Step::make_scene) spares_ = std::move(targets);
}

LargeScreenshot::Targets::iterator LargeScreenshot::find_spare(int width, int height, engine::RenderTarget::Parts parts) {
    return std::find_if(spares_.begin(), spares_.end(), [&](const auto& t) {
        return t->width() == width && t->height() == height && (!parts.texture || t->texture()) &&
               (!parts.depth || t->has_depth());
    });
}

std::unique_ptr<engine::RenderTarget> LargeScreenshot::target(int width, int height, engine::RenderTarget::Parts parts,
                                                              bool& made, std::string& error) {
    if (auto it = find_spare(width, height, parts); it != spares_.end()) {
        auto t = std::move(*it);
        spares_.erase(it);
        made = false;
        return t;
    }
    made = true;
    return engine::RenderTarget::create(width, height, parts, error);
}

}  // namespace app
