#include "app/large_screenshot.h"

#include <algorithm>

namespace app {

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
}

bool LargeScreenshot::fits(int width, int height) {
    const int largest = engine::RenderTarget::largest_side({.depth = true, .texture = true});
    return width > 0 && height > 0 && width <= largest && height <= largest;
}

void LargeScreenshot::finish_band(engine::UiPainter& painter, int rows) {
    picture_target_->bind_rows(row_, rows);
    painter.submit(ui_, width_, height_);
    draw_calls_ += painter.draw_calls();
    engine::RenderTarget::end_rows();
    // The rows are taken as they are read: no pass over the whole picture in one frame.
    picture_->rgba.resize(std::size_t(width_) * std::size_t(row_ + rows) * 4);
    picture_->height = row_ + rows;
    picture_target_->read_rows(row_, rows, *picture_);
}

bool LargeScreenshot::advance(engine::Renderer& renderer, engine::UiPainter& painter, std::string& error) {
    draw_calls_ = 0;
    if (step_ == Step::done) return true;
    const auto give_up = [&] {
        scene_target_.reset();
        picture_target_.reset();
        picture_.reset();
        step_ = Step::done;
        return true;
    };
    // Targets are made when the picture is drawn, not when it is asked for: several presses
    // in a row hold one picture's targets at a time. Each one made takes a frame of its own;
    // one left by the picture before is taken at once.
    while (step_ == Step::make_scene || step_ == Step::make_depth || step_ == Step::make_picture) {
        bool made = false;
        if (step_ == Step::make_scene) {
            (post_ ? scene_target_ : picture_target_) = target(post_, made, error);
            if (!scene_target_ && !picture_target_) return give_up();
            step_ = Step::make_depth;
        } else if (step_ == Step::make_depth) {
            engine::RenderTarget& t = post_ ? *scene_target_ : *picture_target_;
            made = !t.has_depth();
            if (!t.add_depth(error)) return give_up();
            if (!post_) spares_.clear();  // no other target is needed
            if (spares_.size() > 1) spares_.resize(1);  // one for the post effects' picture
            picture_ = std::make_shared<engine::Pixels>();
            picture_->width = width_;
            picture_->rgba.reserve(std::size_t(width_) * std::size_t(height_) * 4);
            step_ = Step::scene;
        } else {
            picture_target_ = target(false, made, error);
            if (!picture_target_) return give_up();
            step_ = Step::post;
        }
        if (made) return false;
    }
    const int rows = std::min(step_ == Step::scene ? bands_.scene : bands_.post, height_ - row_);
    if (step_ == Step::scene) {
        engine::RenderTarget& target = post_ ? *scene_target_ : *picture_target_;
        target.bind_rows(row_, rows);
        target.clear(letterbox_);
        if (scene_.drawn) {
            renderer.submit_scene(scene_, width_, height_, row_, rows);
            draw_calls_ += renderer.stats().draw_calls;
        }
        if (!post_) finish_band(painter, rows);
    } else {
        picture_target_->bind_rows(row_, rows);
        renderer.submit_post(scene_, scene_target_->texture(), width_, height_);
        draw_calls_ += renderer.stats().draw_calls;
        finish_band(painter, rows);
    }
    engine::RenderTarget::end_rows();
    engine::RenderTarget::unbind();  // the window's
    row_ += rows;
    if (row_ < height_) return false;
    row_ = 0;
    if (step_ == Step::scene && post_) {
        scene_target_->drop_depth();  // the post effects read colour only
        step_ = Step::make_picture;
        return false;
    }
    // Nothing drawn from them is left: the frame's textures may go, and the targets with
    // this picture unless the next one takes them.
    step_ = Step::done;
    spares_.clear();
    for (auto* t : {&scene_target_, &picture_target_})
        if (*t) spares_.push_back(std::move(*t));
    scene_ = {};
    ui_ = {};
    return true;
}

void LargeScreenshot::reuse(std::vector<std::unique_ptr<engine::RenderTarget>> targets) {
    if (step_ == Step::make_scene) spares_ = std::move(targets);
}

std::unique_ptr<engine::RenderTarget> LargeScreenshot::target(bool texture, bool& made, std::string& error) {
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
        if ((*it)->width() == width_ && (*it)->height() == height_ && (!texture || (*it)->texture())) {
            auto t = std::move(*it);
            spares_.erase(it);
            made = false;
            return t;
        }
    made = true;
    return engine::RenderTarget::create(width_, height_, {.depth = false, .texture = texture}, error);
}

}  // namespace app
