#pragma once
// ParticleLayer: particles that cover much of the screen (smoke the camera drives through)
// drawn at half resolution and then blended over the scene, a quarter of the pixels to
// shade. Soft round sprites look the same at that size; small ones stay at full resolution.
// The layer holds light added and light let through (premultiplied colour and the share of
// the scene still seen), so covering and adding particles blend as they would on the scene.
//
//   layer.begin(scene_framebuffer, width, height);  // the scene's depth, at half size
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
    // Binds the layer, cleared, with the depth of `scene` (a framebuffer whose depth is
    // DEPTH_COMPONENT24, as the post chain's) at half size, and its viewport.
    void begin(GLuint scene, int width, int height);
    // The blend for particles drawn into the layer: covering (over) or adding light.
    static void blend(bool additive);
    // Blends the layer over `scene` within `box` and leaves `scene` bound with its viewport.
    void finish(GLuint scene, int width, int height, Box box);

private:
    void resize(int width, int height);
    void release();

    gl::Program composite_;
    OffscreenSurface surface_;
    GLuint empty_vao_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;  // of the layer
};

}  // namespace engine
