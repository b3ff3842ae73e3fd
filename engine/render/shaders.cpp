/*
 * Holds the GLSL text for the passes of a frame: lit surfaces, the noise texture they read, sky,
 * particles with their half-size layer, and the post effects. Stages meet by name, so an output
 * such as v_uv must keep its name and type in each shader paired with it. surface_fragment,
 * post_share, post_half_fragment and post_fragment carry no version line, because defines are put
 * before them; the rest start with theirs. Some maths is split between two sources and must change
 * in both: noise_fragment fills what noise() samples, and the two post passes each draw one part
 * of a pixel's sum.
 */
#include "engine/render/shaders.h"

namespace engine::shaders {

// Pattern numbers follow SurfacePattern's order.
const char* const surface_vertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform vec3 u_repeat_step;
uniform float u_first_copy;  // the copies drawn start at this one
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
out vec3 v_local_normal;
flat out vec3 v_tint;  // of a copy varied in colour: one per copy, so worked out here
vec3 hue_of(float h) { return clamp(abs(mod(h * 6.0 + vec3(0, 4, 2), 6.0) - 3.0) - 1.0, 0.0, 1.0); }
void main() {
    float copy = float(gl_InstanceID) + u_first_copy;
    vec3 object_point = a_position + u_repeat_step * copy;
    vec4 world = u_model * vec4(object_point, 1.0);
    v_world = world.xyz;
    v_normal = u_normal_matrix * a_normal;
    v_local = a_position;
    v_local_normal = a_normal;
    v_tint = 0.55 + 0.9 * hue_of(fract(sin(copy * 12.9898) * 43758.5453));
    gl_Position = u_view_proj * world;
}
)";

// The pattern is painted from v_local, taken before the repeat step and the model matrix, so it
// sticks to the mesh and restarts on each copy in a row. On a road 8 m wide with u_pattern_size 4,
// edge lines centre on |x| = 3.6 and each dash covers 1.8 m of every 4. noise() needs u_noise to
// filter linearly and repeat: x = 2.25 becomes 2.15625, which blends texel 2 with 15.6% of texel
// 3. Emission replaces lighting before fog is mixed in, so glowing surfaces still fade with
// distance. GLSL ES rejects an undefined name in #if, so all four defines must be present.
const char* const surface_fragment = R"(
// Chosen per program (SurfacePrograms): PATTERN, the pattern's number, or -1 to read one of
// the decal patterns from u_pattern; MODE, 0 a mesh, 1 a decal over, 2 a decal adding light; GLOSS and VARIATION, 1
// for surfaces that have them. What a program's surfaces never need is left out of it.
precision highp float;
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in vec3 v_local_normal;
flat in vec3 v_tint;
uniform vec3 u_eye;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_fog_color;
uniform vec2 u_fog;  // start, end (m)
uniform vec4 u_color;
uniform vec4 u_color2;
#if PATTERN < 0
// The decals' program: plain, glow, blob and tire marks, chosen by u_pattern.
uniform int u_pattern;
int pattern_number() { return u_pattern; }
#define MESH_PATTERNS false
#else
int pattern_number() { return PATTERN; }
#define MESH_PATTERNS true
#endif
uniform float u_pattern_size;
uniform vec3 u_extent;  // the mesh's size
uniform float u_emission;
uniform float u_gloss;
uniform float u_variation;
out vec4 frag;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
// Value noise: hash() at whole coordinates, blended smoothly between them. The values are
// the texels of u_noise (noise_fragment: texel i holds hash(i) for i within half the
// texture's size of 0, and repeats beyond); one bilinear fetch at the point moved by the
// smooth curve inside its cell gives the same blend as four corners looked up.
uniform sampler2D u_noise;
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return texture(u_noise, (i + f + 0.5) / 1024.0).r;  // 1024: shaders::noise_size
}
// 1 inside |d| < half, softened over a pixel.
float band(float d, float half_width) {
    float w = fwidth(d) + 1e-4;
    return 1.0 - smoothstep(half_width - w, half_width + w, abs(d));
}
// The two coordinates across the face's main axis.
vec2 face_plane(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    if (a.z >= a.x) return p.xy;
    return p.zy;
}
vec3 sky(vec3 dir) {
    float up = clamp(dir.y, 0.0, 1.0);
    return mix(u_sky_horizon, u_sky_top, sqrt(up));
}
vec3 hue_of(float h) { return clamp(abs(mod(h * 6.0 + vec3(0, 4, 2), 6.0) - 3.0) - 1.0, 0.0, 1.0); }

vec4 paint(vec3 p, vec3 n) {
    vec4 base = u_color;
    float s = max(u_pattern_size, 1e-3);
    int pattern = pattern_number();
    if (MESH_PATTERNS && pattern == 1) {  // road
        float grain = noise(p.xz * 6.0) * 0.5 + noise(p.xz * 0.35) * 0.5;
        vec3 asphalt = base.rgb * (0.86 + 0.24 * grain);
        float half_width = u_extent.x * 0.5;
        float edge = band(abs(p.x) - (half_width - 0.4), 0.08);
        float dash = band(p.x, 0.07) * step(fract(p.z / s), 0.45);
        return vec4(mix(asphalt, u_color2.rgb, max(edge, dash)), base.a);
    }
    if (MESH_PATTERNS && pattern == 2) {  // checker
        vec2 q = floor(face_plane(p, n) / s);
        return mod(q.x + q.y, 2.0) < 0.5 ? base : u_color2;
    }
    if (MESH_PATTERNS && pattern == 3) {  // stripe (two bands with a gap)
        float on = band(abs(p.x) - s * 0.3, s * 0.2) * step(abs(n.x), 0.7);
        return mix(base, u_color2, on);
    }
    if (MESH_PATTERNS && pattern == 4) {  // bands along z
        return mod(floor(p.z / s), 2.0) < 0.5 ? base : u_color2;
    }
    if (MESH_PATTERNS && pattern == 5) {  // spokes on the round faces
        vec3 a = abs(n);
        float m = max(a.x, max(a.y, a.z));
        vec2 q = a.x == m ? p.yz : (a.y == m ? p.xz : p.xy);
        float cap_normal = m;
        float r = length(q) / (0.5 * max(u_extent.y, max(u_extent.x, u_extent.z)));
        if (cap_normal < 0.9 || r > 0.84) return base;
        float angle = atan(q.y, q.x) * 5.0 / 6.2831853;
        float spoke = band(fract(angle) - 0.5, 0.32);
        float hub = 1.0 - smoothstep(0.22, 0.26, r);
        return mix(u_color2, base, max(1.0 - spoke, hub));
    }
    if (MESH_PATTERNS && pattern == 6) {  // grass
        float mow = mod(floor(p.z / s), 2.0) < 0.5 ? 0.9 : 1.06;
        float mottle = noise(p.xz * 0.7) * 0.6 + noise(p.xz * 4.0) * 0.4;
        return vec4(mix(base.rgb, u_color2.rgb, mottle * 0.6) * mow, base.a);
    }
    if (MESH_PATTERNS && pattern == 7) {  // crowd
        vec2 q = face_plane(p, n) / s;
        vec2 cell = floor(q), f = fract(q);
        float h = hash(cell);
        if (h < 0.15) return base;  // an empty seat
        vec3 shirt = mix(hue_of(hash(cell + 7.0)), vec3(0.9), 0.25);
        float head = 1.0 - step(0.17, length(f - vec2(0.5, 0.72)));
        float body = step(0.22, f.x) * step(f.x, 0.78) * step(f.y, 0.55);
        vec3 skin = mix(vec3(0.95, 0.78, 0.62), vec3(0.45, 0.3, 0.2), hash(cell + 3.0));
        vec3 c = mix(base.rgb, shirt, body);
        return vec4(mix(c, skin, head), base.a);
    }
    if (MESH_PATTERNS && pattern == 8) {  // windows
        vec2 q = face_plane(p, n) / s;
        vec2 f = fract(q);
        float window = step(0.2, f.x) * step(f.x, 0.8) * step(0.3, f.y) * step(f.y, 0.8);
        float lit = step(0.45, hash(floor(q)));
        return mix(base, u_color2 * (0.6 + 0.4 * lit), window);
    }
    vec2 h = max(u_extent.xz * 0.5, vec2(1e-3));
    if (pattern == 9) {  // glow
        float r = length(p.xz / h);
        float a = 1.0 - smoothstep(0.0, 1.0, r);
        return vec4(base.rgb, base.a * a * a);
    }
    if (pattern == 10) {  // blob
        vec2 d = abs(p.xz) / h;
        float r = length(max(d - vec2(0.45), 0.0)) / 0.55;
        return vec4(base.rgb, base.a * (1.0 - smoothstep(0.2, 1.0, r)));
    }
    if (pattern == 11) {  // tire marks
        float x = abs(p.x) / h.x;
        float streak = band(x - 0.72, 0.16);
        float along = p.z / h.y;
        float ends = smoothstep(1.0, 0.55, abs(along));
        float rubber = 0.6 + 0.4 * noise(vec2(p.x * 18.0, p.z * 1.5));
        return vec4(base.rgb, base.a * streak * ends * rubber);
    }
    return base;
}

void main() {
    vec4 albedo = paint(v_local, normalize(v_local_normal));
#if VARIATION
    if (u_variation > 0.0) {
        albedo.rgb = mix(albedo.rgb, albedo.rgb * v_tint, u_variation);
    }
#endif
    vec3 n = normalize(v_normal);
    vec3 to_eye = u_eye - v_world;
    float dist = length(to_eye);
    vec3 v = to_eye / max(dist, 1e-4);
    float fog = clamp((dist - u_fog.x) / max(u_fog.y - u_fog.x, 1e-3), 0.0, 1.0);
#if MODE == 2
    // Light added: fades to nothing in the fog.
    frag = vec4(albedo.rgb * albedo.a * (1.0 - fog), 1.0);
#else
    float ndl = max(dot(n, u_sun_dir), 0.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    vec3 lit = albedo.rgb * (ambient + u_sun_color * ndl);
#if GLOSS
    if (u_gloss > 0.0) {
        vec3 h = normalize(u_sun_dir + v);
        float highlight = pow(max(dot(n, h), 0.0), mix(12.0, 120.0, u_gloss)) * u_gloss * step(0.0, ndl);
        float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
        lit = mix(lit, sky(reflect(-v, n)), u_gloss * (0.08 + 0.5 * fresnel)) + u_sun_color * highlight;
    }
#endif
    vec3 c = mix(lit, albedo.rgb, u_emission);
    frag = vec4(mix(c, u_fog_color, fog), albedo.a);
#endif
}
)";

// Run once over a square target of noise_size texels, with gl_FragCoord choosing the coordinate to
// hash. The upper half stands for negative coordinates: texel 511 holds hash 511, texel 512 holds
// -512 and texel 1023 holds -1. With a repeating texture a lookup at -1 wraps to 1023 and finds
// its own value, so the pattern has no seam at the mesh's origin. Both numbers follow noise_size,
// as does the divisor in noise().
const char* const noise_fragment = R"(#version 300 es
precision highp float;
out vec4 frag;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
    vec2 texel = floor(gl_FragCoord.xy);
    vec2 at = texel - step(512.0, texel) * 1024.0;  // 512, 1024: shaders::noise_size
    frag = vec4(hash(at), 0.0, 0.0, 1.0);
}
)";

// Builds one oversized triangle from gl_VertexID, so no vertex buffer is read: ids 0, 1 and 2 land
// on (-1, -1), (3, -1) and (-1, 3), which covers the whole screen. Setting z equal to w puts it at
// depth 1, the far plane. With depth testing on, the test has to pass on equal depth, since a
// strict less-than would reject the sky wherever the depth buffer still holds its cleared 1.
const char* const sky_vertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel's ray is the forward axis plus the scaled side axes, so v_ndc (0, 0) looks straight
// ahead; it is normalised per pixel because rays towards the corners are longer. Haze is pure fog
// colour at and below the horizon, half gone at dir.y 0.06 and gone at 0.12. The powers add up as
// 512 + 64 + 16 + 8 = 600 for the disc and 8 + 4 = 12 for the halo, and u_sun_dir must have unit
// length or both change size. The sky() function in surface_fragment repeats the gradient for
// reflections, without haze or sun.
const char* const sky_fragment = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform vec3 u_right;    // camera axes scaled by the view's half extents at distance 1
uniform vec3 u_up;
uniform vec3 u_forward;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_fog_color;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 frag;
void main() {
    vec3 dir = normalize(u_forward + u_right * v_ndc.x + u_up * v_ndc.y);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(u_sky_horizon, u_sky_top, sqrt(up));
    c = mix(u_fog_color, c, smoothstep(0.0, 0.12, dir.y));  // the haze at the horizon
    float sun = max(dot(dir, u_sun_dir), 0.0);
    // sun^12 and sun^600 by squaring: a software rasteriser's pow is a log and an exp each.
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
    float s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
    c += u_sun_color * (s512 * s64 * s16 * s8 * 2.0 + s8 * s4 * 0.18);
    frag = vec4(c, 1.0);
}
)";

// Moves each corner from the particle's centre along the camera's axes, so the quad faces the view
// without a matrix of its own. With corners at -1 and 1, a size of 2 reaches 1 m each way. Here
// u_right and u_up must be unit vectors, unlike the sky's uniforms of the same names, which carry
// the view's extents. Fog is worked out per corner and interpolated: from 20 to 120 m, a corner 70
// m away gets 0.5. The 1e-3 floor avoids dividing by zero when the fog starts and ends at the same
// distance.
const char* const particle_vertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_center_size;  // xyz position, w size
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_eye;
uniform vec2 u_fog;
out vec2 v_corner;
out vec4 v_color;
out float v_fog;
void main() {
    vec3 world = a_center_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_center_size.w * 0.5;
    v_corner = a_corner;
    v_color = a_color;
    v_fog = clamp((distance(world, u_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 1e-3), 0.0, 1.0);
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// Makes a round, soft dot out of the quad: full strength up to r = 0.3, half at 0.65 and nothing
// from 1 on, so the corners are discarded. Additive particles fade to black in fog, because adding
// the fog colour would brighten the scene; covering ones turn into the fog colour instead.
// Covering colour is already multiplied by a, so blending must not multiply it by source alpha
// again.
const char* const particle_fragment = R"(#version 300 es
precision mediump float;
in vec2 v_corner;
in vec4 v_color;
in float v_fog;
uniform int u_additive;
uniform vec3 u_fog_color;
out vec4 frag;
void main() {
    float r = length(v_corner);
    float a = v_color.a * (1.0 - smoothstep(0.3, 1.0, r));
    if (a <= 0.002) discard;
    if (u_additive == 1)
        frag = vec4(v_color.rgb * a * (1.0 - v_fog), 1.0);
    else  // premultiplied: over the scene, or into the particle layer
        frag = vec4(mix(v_color.rgb, u_fog_color, v_fog) * a, a);
}
)";

// Passes the layer's colour and alpha through untouched, so the result is still premultiplied and
// must be blended that way. Premultiplied texels can also be averaged by a filter without dark
// fringes where particles meet empty texels.
const char* const layer_fragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_layer;
out vec4 frag;
void main() { frag = texture(u_layer, v_uv); }
)";

// Takes the rectangle's clip-space position and its texture coordinate from one vec4, so a part of
// the target can be filled from any part of the depth texture. The z of 0 only keeps the rectangle
// inside the clip volume; the depth stored comes from layer_depth_fragment.
const char* const layer_depth_vertex = R"(#version 300 es
layout(location = 0) in vec4 a_corner;  // position, texture coordinate
out vec2 v_uv;
void main() {
    v_uv = a_corner.zw;
    gl_Position = vec4(a_corner.xy, 0.0, 1.0);
}
)";

// Replaces the rectangle's own depth with the sampled one and writes no colour. GL stores depth
// only while the depth test is enabled, so the pass needs the test on with a function that lets
// every pixel through. The sampler is highp because a lower precision could round away small gaps
// between particles and the surfaces behind them.
const char* const layer_depth_fragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform highp sampler2D u_depth;
void main() { gl_FragDepth = texture(u_depth, v_uv).r; }
)";

// The same single triangle as the sky's, with texture coordinates (0, 0), (2, 0) and (0, 2) at its
// corners, so the visible part runs from 0 to 1. Passes that work from gl_FragCoord, such as
// noise_fragment, simply leave v_uv unread.
const char* const post_vertex = R"(#version 300 es
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Both post passes call this one function, so their weights add up to 1: the half-size pass takes
// the share and the picture pass takes 1 minus it. With u_radial 0.1 the reach is a tenth of the
// distance from the centre, so the scene's own pixels are used alone up to 15 pixels out and the
// blur alone from 40. Its precision line also serves the sources placed after it, which declare
// none.
const char* const post_share = R"(
// The share of the picture that is the blur drawn at half size: where the smear is a few
// pixels long or more, all of it; nearer the centre, where it is shorter, the scene's own
// pixels instead.
precision highp float;
float blurred_share(float reach) { return smoothstep(1.5, 4.0, reach); }
)";

// A reach of 12 pixels gets 6 taps 2 pixels apart, while a reach of 30 stops at 10 taps 3 apart.
// The history stores the full blurred colour even where blurred is 0, since the next frame needs a
// whole picture and not just a share. It is fetched without u_frag_offset, so it must line up with
// the target pixel for pixel, and it must be a different texture from the one being written.
const char* const post_half_fragment = R"(
// RADIAL and MOTION (PostChain): 1 when this pass does the radial blur, keeps the history.
// At half resolution: a pixel here stands for a 2 x 2 block of the picture. It draws the
// picture's share of the blur and of the history (added to the scene's own share by
// post_fragment), and the next history.
uniform sampler2D u_image;    // the scene, at the picture's size
uniform sampler2D u_history;  // the history before this frame, this pass's size
uniform vec2 u_pixels;        // the picture's size
uniform float u_radial;
uniform float u_motion;       // 0 with no history yet
// This pass's pixel is gl_FragCoord + u_frag_offset of the picture at half size (0 but for a
// band of a picture drawn into a target of the band's size).
uniform vec2 u_frag_offset;
layout(location = 0) out vec4 share;
#if MOTION
layout(location = 1) out vec4 history;
#endif
void main() {
    vec2 half_pixel = gl_FragCoord.xy + u_frag_offset;
    vec2 uv = half_pixel * 2.0 / u_pixels;  // the block's centre: one filtered tap averages it
#if RADIAL
    // Radial blur: taps from the block towards the centre, the further out the longer the
    // smear. A per-block jitter of the taps turns their steps into fine grain. Taps lie at
    // most 2 of the picture's pixels apart up to 10 of them: near the centre, where the smear
    // is short, a few taps give the same average as ten.
    vec2 towards = (vec2(0.5) - uv) * u_radial;
    float reach = length(towards * u_pixels);
    int taps = int(clamp(ceil(reach * 0.5), 1.0, 10.0));
    float jitter = fract(sin(dot(half_pixel, vec2(12.9898, 78.233))) * 43758.5453);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < taps; ++i)
        sum += texture(u_image, uv + towards * ((float(i) + jitter) / float(taps))).rgb;
    vec3 c = sum / float(taps);
    float blurred = blurred_share(reach);
#else
    vec3 c = texture(u_image, uv).rgb;
    float blurred = 0.0;
#endif
#if MOTION
    // Motion blur: the share u_motion of the frames before.
    vec3 past = texelFetch(u_history, ivec2(gl_FragCoord.xy), 0).rgb;
    history = vec4(mix(c, past, u_motion), 1.0);
    share = vec4(c * (blurred * (1.0 - u_motion)) + past * u_motion, 1.0);
#else
    share = vec4(c * blurred, 1.0);
#endif
}
)";

const char* const post_fragment = R"(
// RADIAL and HALF (PostChain): 1 when the picture takes the radial blur, post_half_fragment's
// share of the picture. OWN 0: a program for the pixels whose smear is long (blurred_share
// 1), which have none of the scene's own share, so its tap is not taken.
uniform sampler2D u_image;  // the scene, at the picture's size
uniform sampler2D u_share;  // post_half_fragment's share
uniform vec2 u_pixels;      // the picture's size
uniform float u_radial;
uniform float u_motion;     // 0 with no history yet
// The picture's pixel is gl_FragCoord + u_frag_offset (0 but for a band of a picture drawn
// into a target of the band's size); the half-size share holds the picture's half-size
// pixels (u_half_pixels of them) from u_half_origin on, in a texture of u_half_size.
uniform vec2 u_frag_offset;
uniform vec2 u_half_pixels;
uniform vec2 u_half_origin;
uniform vec2 u_half_size;
out vec4 frag;
void main() {
    vec2 pixel = gl_FragCoord.xy + u_frag_offset;
#if RADIAL && !OWN
    vec3 c = vec3(0.0);
#elif RADIAL
    // The scene's own share: its pixel at the middle of the smear (where the taps average).
    vec2 uv = pixel / u_pixels;
    vec2 towards = (vec2(0.5) - uv) * u_radial;
    vec3 c = texture(u_image, uv + towards * 0.5).rgb * (1.0 - blurred_share(length(towards * u_pixels)));
#else
    vec3 c = texelFetch(u_image, ivec2(pixel), 0).rgb;
#endif
#if HALF
    // Held to the picture's edge as a texture of all of it would be, a band's of some rows too.
    vec2 half_uv = (clamp(pixel * 0.5, vec2(0.5), u_half_pixels - 0.5) - u_half_origin) / u_half_size;
    c = c * (1.0 - u_motion) + texture(u_share, half_uv).rgb;
#endif
    frag = vec4(c, 1.0);
}
)";

}  // namespace engine::shaders
