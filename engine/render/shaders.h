#pragma once
// The renderer's GLSL ES 3.00 sources.

namespace engine::shaders {

// Lit meshes and decals: sun, sky/ground ambient, gloss, procedural patterns, fog.
extern const char* const surface_vertex;
extern const char* const surface_fragment;
// The sky gradient and sun, behind everything (drawn at the far plane).
extern const char* const sky_vertex;
extern const char* const sky_fragment;
// Camera-facing particle quads, one instance a particle.
extern const char* const particle_vertex;
extern const char* const particle_fragment;
// Full-screen passes: a copy, the radial blur, the motion-blur blend.
extern const char* const post_vertex;
extern const char* const copy_fragment;
extern const char* const radial_blur_fragment;
extern const char* const motion_blur_fragment;

}  // namespace engine::shaders
