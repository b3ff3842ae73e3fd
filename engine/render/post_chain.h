#pragma once
// PostChain: the full-screen effects after the 3D pass. With every amount at 0 the scene is
// drawn straight into the caller's framebuffer and nothing here runs; otherwise the scene
// goes into an offscreen texture, and two passes do both effects: radial blur (towards the
// centre), then motion blur (blended with the history of the frames before). The first, at
// half resolution, draws the radial blur and the next history (with the previous one blended
// in); the second draws the picture into the caller's framebuffer, the scene's own pixels
// where the smear is short and the blur where it is not, mixed with the history. The smears
// are long and the history's past is smeared, so at half size both look the same for a
// quarter of the taps, and no picture-sized history is copied out. Outside a box around the
// centre every smear is long: there a program without the scene's own tap draws the picture.
// A frame drawn again at another size (a screenshot) brings its own scene texture to
// apply_once(), a band of rows at a time, and blends no history.

#include "engine/gl/program.h"
#include "engine/render/offscreen_surface.h"
#include "engine/render/post_effect.h"

#include <string>
#include <vector>

namespace engine {

class PostChain {
public:
    PostChain() = default;
    ~PostChain();
    PostChain(const PostChain&) = delete;
    PostChain& operator=(const PostChain&) = delete;

    [[nodiscard]] bool init(std::string& error);

    struct Amounts {
        float motion_blur = 0;
        float radial_blur = 0;
        bool any() const { return motion_blur > 0 || radial_blur > 0; }
    };
    [[nodiscard]] static Amounts gather(const std::vector<PostEffectRequest>& requests);

    // The framebuffer to draw this frame's scene into, sized width × height.
    GLuint begin(int width, int height);
    // Runs the passes into `target`; returns the number of full-screen draws.
    int finish(const Amounts& amounts, GLuint target, int width, int height);
    // The effects of a frame drawn once more at another size (`scene`, a texture of width ×
    // height) into the bound framebuffer, whose row 0 is the picture's row `offset_y` (GL's
    // rows, from the bottom: a target holding a band of it), within the scissor rectangle if
    // one is set. The history of the frames is neither blended in nor changed. Returns the
    // number of draws.
    int apply_once(const Amounts& amounts, GLuint scene, int width, int height, int offset_y = 0);
    // The scene's depth: a texture of begin()'s size (the particle layer reads it).
    GLuint scene_depth() const { return depth_; }
    // Readies, ahead of the first frame with effects, what that frame and the ones after it
    // do for the first time, a step a frame from 0 to warm_steps - 1: step 0 makes the
    // surfaces (a software renderer clears their memory), each step after it runs one of
    // finish()'s passes once (a software renderer compiles a program for each kind of surface
    // it draws into, the first time it does). Called before the frame's scene is drawn into
    // `target`, with a scissor rectangle set: what lands in `target` the scene covers, and the
    // surfaces are drawn whole before they are read.
    static constexpr int warm_steps = 7;
    void warm_up(int step, GLuint target, int width, int height);
    // A frame drawn without motion blur breaks the history.
    void forget_history() { history_valid_ = false; }

private:
    void resize(int width, int height);
    void release();
    // The picture's half-size rows from `half_y` on (`rows` of them) of its share drawn at half
    // size (the blur's, and the history's blended in by `motion`), and with `history` the next
    // history too, into the bound framebuffer.
    void half_pass(const Amounts& amounts, bool history, float motion, GLuint scene, int width, int height, int half_y,
                   int rows);
    // The picture from the scene and the share drawn at half size (a texture holding the
    // half-size rows from `half_y` on, `texture_rows` of them; none: the scene alone), into the
    // bound framebuffer, whose row 0 is the picture's row `offset_y`.
    struct Sources {
        GLuint scene = 0, share = 0;
        int half_y = 0, texture_rows = 0;
    };
    // `long_smear`: with the program for pixels whose smear is long (radial blur and a share).
    void picture_pass(const Amounts& amounts, float motion, const Sources& from, int width, int height, int offset_y,
                      bool long_smear = false);
    // The pixel rectangle (x0, y0 to x1, y1, GL's rows) outside which the picture has none of
    // the scene's own share.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static Box own_share_box(const Amounts& amounts, int width, int height);

    // Each pass with (index bit 0) radial blur and (bit 1) the history kept (half size) or the
    // half-size share added (the picture): each program holds only its own work, and those
    // never drawn (the half-size one with neither, the radial one without its share) are not
    // made.
    struct Effects {
        gl::Program program;
        GLint radial_amount = -1, motion_amount = -1, pixels = -1, frag_offset = -1;
        GLint half_origin = -1, half_size = -1, half_pixels = -1;
    };
    Effects half_[4], picture_[4];
    Effects long_smear_;  // the picture with radial blur and a share, without the scene's own share
    GLuint empty_vao_ = 0;
    GLuint depth_ = 0;
    OffscreenSurface scene_, share_;
    // The history in two textures, each with the share's in one framebuffer (drawn together);
    // which one holds the last frame.
    GLuint history_[2] = {0, 0}, with_history_[2] = {0, 0};
    int current_ = 0;
    bool history_valid_ = false;
    int width_ = 0, height_ = 0;
    // A band of a picture drawn again: its share at half size, as many rows as one band has
    // needed.
    OffscreenSurface band_share_;
    int band_width_ = 0, band_rows_ = 0;
};

}  // namespace engine
