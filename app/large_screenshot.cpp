#include "app/large_screenshot.h"

#include <GLES3/gl3.h>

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
      bands_(bands) {}

bool LargeScreenshot::fits(int width, int height) {
    GLint renderbuffer = 0, texture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    const int largest = std::min(renderbuffer, texture);
    return width > 0 && height > 0 && width <= largest && height <= largest;
}

bool LargeScreenshot::make_targets(std::string& error) {
    // Made when the first piece is drawn, not when it is asked for: several presses in a row
    // hold one picture's targets at a time.
    const bool post = scene_.drawn && scene_.amounts.any();
    picture_target_ = engine::RenderTarget::create(width_, height_, {.depth = !post, .texture = false}, error);
    if (!picture_target_) return false;
    if (post) {
        scene_target_ = engine::RenderTarget::create(width_, height_, {.depth = true, .texture = true}, error);
        if (!scene_target_) return false;
    }
    return true;
}

int LargeScreenshot::band_rows() const {
    switch (step_) {
        case Step::scene: return bands_.scene;
        case Step::post: return bands_.post;
        case Step::ui: return bands_.ui;
        default: return bands_.read;
    }
}

void LargeScreenshot::next_band() {
    row_ += band_rows();
    if (row_ < height_) return;
    row_ = 0;
    switch (step_) {
        case Step::scene:
            step_ = scene_target_ ? Step::post : Step::ui;
            break;
        case Step::post:
            step_ = Step::ui;
            scene_target_.reset();  // the scene is in the picture now
            break;
        case Step::ui:
            step_ = Step::read;
            picture_ = std::make_shared<engine::Pixels>();
            picture_->width = width_;
            picture_->height = height_;
            picture_->rgba.resize(std::size_t(width_) * std::size_t(height_) * 4);
            break;
        default:
            step_ = Step::done;
            picture_target_.reset();
            break;
    }
}

bool LargeScreenshot::advance(engine::Renderer& renderer, engine::UiPainter& painter, std::string& error) {
    draw_calls_ = 0;
    if (step_ == Step::done) return true;
    if (!picture_target_ && !make_targets(error)) {
        scene_target_.reset();
        picture_target_.reset();
        step_ = Step::done;
        return false;
    }
    const int rows = std::min(band_rows(), height_ - row_);
    GLint window = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
    if (step_ != Step::read) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, height_ - row_ - rows, width_, rows);  // GL counts rows from the bottom
    }
    switch (step_) {
        case Step::scene:
            if (!scene_.drawn) {
                picture_target_->clear(letterbox_);
                break;
            }
            if (scene_target_)
                scene_target_->bind();
            else
                picture_target_->clear(letterbox_);
            renderer.submit_scene(scene_, width_, height_);
            draw_calls_ = renderer.stats().draw_calls;
            break;
        case Step::post:
            picture_target_->bind();
            renderer.submit_post(scene_, scene_target_->texture(), width_, height_);
            draw_calls_ = renderer.stats().draw_calls;
            break;
        case Step::ui:
            picture_target_->bind();
            painter.submit(ui_, width_, height_);
            draw_calls_ = painter.draw_calls();
            break;
        default:
            picture_target_->read_rows(row_, rows, *picture_);
            break;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(window));
    next_band();
    if (step_ == Step::done) {
        // Nothing drawn from them is left: the textures the frame held may go.
        scene_ = {};
        ui_ = {};
    }
    return step_ == Step::done;
}

}  // namespace app
