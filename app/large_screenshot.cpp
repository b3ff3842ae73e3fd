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
    // in a row hold one picture's targets at a time.
    switch (step_) {
        case Step::make_scene:
            if (post_)
                scene_target_ = engine::RenderTarget::create(width_, height_, {.depth = false, .texture = true}, error);
            else
                picture_target_ = engine::RenderTarget::create(width_, height_, {.depth = false, .texture = false}, error);
            if (!scene_target_ && !picture_target_) return give_up();
            step_ = Step::make_depth;
            return false;
        case Step::make_depth:
            if (!(post_ ? *scene_target_ : *picture_target_).add_depth(error)) return give_up();
            picture_ = std::make_shared<engine::Pixels>();
            picture_->width = width_;
            picture_->rgba.reserve(std::size_t(width_) * std::size_t(height_) * 4);
            step_ = Step::scene;
            return false;
        case Step::make_picture:
            picture_target_ = engine::RenderTarget::create(width_, height_, {.depth = false, .texture = false}, error);
            if (!picture_target_) return give_up();
            step_ = Step::post;
            return false;
        default:
            break;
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
    // Nothing drawn from them is left: the frame's textures and the targets may go.
    step_ = Step::done;
    scene_target_.reset();
    picture_target_.reset();
    scene_ = {};
    ui_ = {};
    return true;
}

}  // namespace app
