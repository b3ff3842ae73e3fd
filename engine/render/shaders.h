#pragma once
// The renderer's GLSL ES 3.00 sources.

namespace engine::shaders {

// Lit meshes and decals: sun, sky/ground ambient, gloss, procedural patterns, fog. Their value
// noise reads a square single-channel texture of `noise_size` texels (u_noise), drawn once
// with noise_fragment (and post_vertex).
inline constexpr int noise_size = 1024;
extern const char* const noise_fragment;
extern const char* const surface_vertex;
// Without its version line: SurfacePrograms puts that and the defines that choose its parts first.
extern const char* const surface_fragment;
// The sky gradient and sun, behind everything (drawn at the far plane).
extern const char* const sky_vertex;
extern const char* const sky_fragment;
// Camera-facing particle quads, one instance a particle; covering ones give premultiplied colour.
extern const char* const particle_vertex;
extern const char* const particle_fragment;
// The half-resolution particle layer (post_vertex), blended over the scene.
extern const char* const layer_fragment;
// The scene's depth copied into the layer's, nearest texel, from a rectangle of corners with
// texture coordinates.
extern const char* const layer_depth_vertex;
extern const char* const layer_depth_fragment;
// Full-screen passes of the post effects (without their version line: PostChain puts that,
// the defines choosing their parts and post_share first): the radial blur and the motion
// blur's history at half resolution, then the picture from them and the scene.
extern const char* const post_vertex;
extern const char* const post_share;
extern const char* const post_half_fragment;
extern const char* const post_fragment;

}  // namespace engine::shaders
