#pragma once
// ParticleLayer: particles that cover much of the screen (smoke the camera drives through)
// drawn at half resolution and then blended over the scene, a quarter of the pixels to
// shade. Soft round sprites look the same at that size; small ones stay at full resolution.
// The layer holds light added and light let through (premultiplied colour and the share of
// the scene still seen), so covering and adding particles blend as they would on the scene.
//
//   layer.begin(scene_depth_texture, width, height);  // the scene's depth, at half size
//   ... draw the particles with layer_blend(...) ...
//   layer.finish(scene_framebuffer, width, height, box);

#include "engine/gl/program.h"
#include "engine/render/offscreen_surface.h"

#include <string>

namespace engine {

class ParticleLayer {
public:
    ParticleLayer() = default;
    ~ParticleLayer();
    ParticleLayer(const ParticleLayer&) = delete;
    ParticleLayer& operator=(const ParticleLayer&) = delete;

    [[nodiscard]] bool init(std::string& error);

    // Pixel rectangle of the scene, bottom-left origin.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Binds the layer, cleared, with the depth of the scene (`scene_depth`, a DEPTH_COMPONENT24
    // texture of width × height: the post chain's) at half size, and its viewport.
    void begin(GLuint scene_depth, int width, int height);
    // The blend for particles drawn into the layer: covering (over) or adding light.
    static void blend(bool additive);
    // Blends the layer over `scene` within `box` and leaves `scene` bound with its viewport.
    void finish(GLuint scene, int width, int height, Box box);
    // Makes the layer for a scene of width × height ahead of the frame that first needs it
    // (a software renderer clears its memory then).
    void make(int width, int height) { resize((width + 1) / 2, (height + 1) / 2); }

private:
    void resize(int width, int height);
    void release();

    gl::Program composite_, depth_copy_;
    OffscreenSurface surface_;
    GLuint empty_vao_ = 0, depth_ = 0;
    GLuint quad_vao_ = 0, quad_vbo_ = 0;  // the depth copy's rectangle
    int width_ = 0, height_ = 0;  // of the layer
};

}  // namespace engine
