#include "engine/render/post_chain.h"

#include "engine/render/offscreen_surface.h"
#include "engine/render/shaders.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {

// The picture's size at half resolution: a last odd row or column gets a pixel of its own.
int half_of(int pixels) { return (pixels + 1) / 2; }

void plain_state() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
}

void unbind_textures() {
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void bind_texture(GLenum unit, GLuint texture) {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

PostChain::~PostChain() {
    release();
    release_offscreen_surface(band_share_);
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
}

bool PostChain::init(std::string& error) {
    auto make = [&](Effects& e, const std::string& source, const char* name) {
        auto linked = gl::link_program(name, shaders::post_vertex, source.c_str(), error);
        if (!linked) return false;
        e.program = gl::Program(*linked);
        e.radial_amount = e.program.uniform("u_radial");
        e.motion_amount = e.program.uniform("u_motion");
        e.pixels = e.program.uniform("u_pixels");
        e.frag_offset = e.program.uniform("u_frag_offset");
        e.half_origin = e.program.uniform("u_half_origin");
        e.half_size = e.program.uniform("u_half_size");
        e.half_pixels = e.program.uniform("u_half_pixels");
        glUseProgram(e.program.id());
        glUniform1i(e.program.uniform("u_image"), 0);
        glUniform1i(e.program.uniform("u_share"), 1);
        glUniform1i(e.program.uniform("u_history"), 1);
        return true;
    };
    for (int i = 0; i < 4; ++i) {
        const std::string radial = std::string("#version 300 es\n#define RADIAL ") + std::to_string(i & 1) + "\n";
        const std::string second = std::to_string(i >> 1) + "\n" + shaders::post_share;
        // Never drawn: the half-size pass with nothing to do, the radial blur without it.
        if (i != 0 && !make(half_[i], radial + "#define MOTION " + second + shaders::post_half_fragment,
                            "post effects at half size"))
            return false;
        if (i != 1 &&
            !make(picture_[i], radial + "#define OWN 1\n#define HALF " + second + shaders::post_fragment, "post effects"))
            return false;
    }
    if (!make(long_smear_, std::string("#version 300 es\n#define RADIAL 1\n#define OWN 0\n#define HALF 1\n") +
                               shaders::post_share + shaders::post_fragment,
              "post effects where the smear is long"))
        return false;
    glGenVertexArrays(1, &empty_vao_);
    return true;
}

PostChain::Amounts PostChain::gather(const std::vector<PostEffectRequest>& requests) {
    Amounts a;
    for (const PostEffectRequest& r : requests) {
        if (!(r.amount > 0)) continue;  // NaN and negatives count as off
        if (r.kind == PostEffectKind::motion_blur) a.motion_blur = std::max(a.motion_blur, std::min(r.amount, 0.85f));
        if (r.kind == PostEffectKind::radial_blur) a.radial_blur = std::max(a.radial_blur, std::min(r.amount, 1.0f));
    }
    return a;
}

void PostChain::release() {
    for (OffscreenSurface* s : {&scene_, &share_}) release_offscreen_surface(*s);
    glDeleteFramebuffers(2, with_history_);
    glDeleteTextures(2, history_);
    for (int i = 0; i < 2; ++i) history_[i] = with_history_[i] = 0;
    if (depth_) glDeleteTextures(1, &depth_);
    depth_ = 0;
    width_ = height_ = 0;
}

void PostChain::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    release();
    width_ = width;
    height_ = height;
    depth_ = make_depth_texture(width, height);
    scene_ = make_offscreen_surface(width, height, 0);
    attach_depth_texture(scene_, depth_);
    share_ = make_offscreen_surface(half_of(width), half_of(height), 0);
    glGenFramebuffers(2, with_history_);
    for (int i = 0; i < 2; ++i) {
        history_[i] = make_surface_texture(half_of(width), half_of(height));
        glBindFramebuffer(GL_FRAMEBUFFER, with_history_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, share_.texture, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, history_[i], 0);
        const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, both);
    }
    history_valid_ = false;
}

GLuint PostChain::begin(int width, int height) {
    resize(width, height);
    return scene_.framebuffer;
}

void PostChain::half_pass(const Amounts& amounts, bool history, float motion, GLuint scene, int width, int height,
                          int half_y, int rows) {
    const Effects& e = half_[(amounts.radial_blur > 0 ? 1 : 0) + (history ? 2 : 0)];
    glViewport(0, 0, half_of(width), rows);
    glUseProgram(e.program.id());
    glUniform1f(e.radial_amount, amounts.radial_blur);
    glUniform1f(e.motion_amount, motion);
    glUniform2f(e.pixels, float(width), float(height));
    glUniform2f(e.frag_offset, 0.0f, float(half_y));
    bind_texture(GL_TEXTURE1, history ? history_[current_] : 0);
    bind_texture(GL_TEXTURE0, scene);
    gl::draw_fullscreen_triangle(empty_vao_);
}

void PostChain::picture_pass(const Amounts& amounts, float motion, const Sources& from, int width, int height,
                             int offset_y, bool long_smear) {
    const Effects& e = long_smear ? long_smear_ : picture_[(amounts.radial_blur > 0 ? 1 : 0) + (from.share ? 2 : 0)];
    glViewport(0, -offset_y, width, height);
    glUseProgram(e.program.id());
    glUniform1f(e.radial_amount, amounts.radial_blur);
    glUniform1f(e.motion_amount, motion);
    glUniform2f(e.pixels, float(width), float(height));
    glUniform2f(e.frag_offset, 0.0f, float(offset_y));
    glUniform2f(e.half_pixels, float(half_of(width)), float(half_of(height)));
    glUniform2f(e.half_origin, 0.0f, float(from.half_y));
    glUniform2f(e.half_size, float(half_of(width)), float(from.texture_rows));
    bind_texture(GL_TEXTURE1, from.share);
    bind_texture(GL_TEXTURE0, from.scene);
    gl::draw_fullscreen_triangle(empty_vao_);
}

int PostChain::finish(const Amounts& amounts, GLuint target, int width, int height) {
    plain_state();
    const bool motion = amounts.motion_blur > 0;
    // No history yet: this frame is its own past, so nothing is blended in (it still becomes
    // the history).
    const float blend = motion && history_valid_ ? amounts.motion_blur : 0.0f;
    const int rows = half_of(height);
    glBindFramebuffer(GL_FRAMEBUFFER, motion ? with_history_[1 - current_] : share_.framebuffer);
    half_pass(amounts, motion, blend, scene_.texture, width, height, 0, rows);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    const Sources from{scene_.texture, share_.texture, 0, rows};
    const Box own = own_share_box(amounts, width, height);
    int draws = 1;
    if (own.x1 - own.x0 >= width && own.y1 - own.y0 >= height) {
        picture_pass(amounts, blend, from, width, height, 0);
    } else {
        // The box around the centre, where some smears are short, with the scene's own share;
        // the rows below and above it and the columns beside it take the blur alone.
        const Box parts[] = {own, {0, 0, width, own.y0}, {0, own.y1, width, height}, {0, own.y0, own.x0, own.y1},
                             {own.x1, own.y0, width, own.y1}};
        glEnable(GL_SCISSOR_TEST);
        draws = 0;
        for (const Box& b : parts) {
            if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
            glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
            picture_pass(amounts, blend, from, width, height, 0, &b != &parts[0]);
            ++draws;
        }
        glDisable(GL_SCISSOR_TEST);
    }
    unbind_textures();
    history_valid_ = motion;
    if (motion) current_ = 1 - current_;
    return 1 + draws;
}

// The smear is length(towards * pixels) = radial × a pixel's distance from the centre (as
// post_fragment works it out): blurred_share() is 1 from 4 pixels of smear on, and the
// scene's own share 0. Every pixel whose centre is further than that from the centre across
// or up lies outside the box (a pixel's worth of margin for rounding); the box may be the
// whole picture.
PostChain::Box PostChain::own_share_box(const Amounts& amounts, int width, int height) {
    if (!(amounts.radial_blur > 0)) return {0, 0, width, height};
    constexpr float full_share_reach = 4.0f;  // post_share's blurred_share()
    const float reach = full_share_reach / amounts.radial_blur + 1;
    const float cx = float(width) / 2, cy = float(height) / 2;
    auto clamped = [](float v, int hi) { return int(std::clamp(v, 0.0f, float(hi))); };
    return {clamped(std::floor(cx - reach), width), clamped(std::floor(cy - reach), height),
            clamped(std::ceil(cx + reach), width), clamped(std::ceil(cy + reach), height)};
}

// Each of finish()'s passes once, into the surface it draws into (a software renderer compiles
// a program for each kind of surface it draws into), where the caller's scissor allows.
void PostChain::warm_up(int step, GLuint target, int width, int height) {
    resize(width, height);
    if (step <= 0 || step >= warm_steps) return;
    plain_state();
    const int rows = half_of(height);
    const Amounts radial{0, 1}, motion{0.5f, 0}, both{0.5f, 1};
    switch (step) {
        case 1:  // radial blur alone
            glBindFramebuffer(GL_FRAMEBUFFER, share_.framebuffer);
            half_pass(radial, false, 0, scene_.texture, width, height, 0, rows);
            break;
        case 2:  // motion blur, with and without radial blur, keeping the next history
        case 3:
            glBindFramebuffer(GL_FRAMEBUFFER, with_history_[1 - current_]);
            half_pass(step == 2 ? motion : both, true, 0, scene_.texture, width, height, 0, rows);
            break;
        default:  // the picture, with and without radial blur, and where the smear is long
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            picture_pass(step == 5 ? motion : both, 0, {scene_.texture, share_.texture, 0, rows}, width, height, 0,
                         step == 6);
            break;
    }
    unbind_textures();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    history_valid_ = false;
}

// A frame drawn again has no past of its size: it blends nothing in and keeps no history.
int PostChain::apply_once(const Amounts& amounts, GLuint scene, int width, int height, int offset_y) {
    plain_state();
    if (!(amounts.radial_blur > 0)) {
        picture_pass(amounts, 0, {scene, 0, 0, 1}, width, height, offset_y);
        unbind_textures();
        return 1;
    }
    // The picture's rows drawn (those of the scissor rectangle if one is set), and the
    // half-size rows their filtered taps of the blur reach.
    int first = 0, end = height;
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) {
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        first = std::max(0, offset_y + box[1]);
        end = std::min(height, offset_y + box[1] + box[3]);
    }
    if (end <= first) return 0;
    const int half_y = std::max(0, first / 2 - 1), half_end = std::min(half_of(height), (end - 1) / 2 + 2);
    const int rows = half_end - half_y;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    if (half_of(width) != band_width_ || rows > band_rows_) {
        release_offscreen_surface(band_share_);
        band_width_ = half_of(width);
        band_rows_ = rows;
        band_share_ = make_offscreen_surface(band_width_, band_rows_, 0);
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, band_share_.framebuffer);
    half_pass(amounts, false, 0, scene, width, height, half_y, rows);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    picture_pass(amounts, 0, {scene, band_share_.texture, half_y, band_rows_}, width, height, offset_y);
    unbind_textures();
    return 2;
}

}  // namespace engine
