/*
 * Reads floats, colours and curves out of parsed values and writes colours and curves back,
 * reporting a failed read through the ReadContext with a short quote of the offending value. Lists
 * of numbers go through read_floats, which sends each item through number_as_float. The colour and
 * curve readers parse into local storage and assign the output last, so a failed read leaves the
 * destination as it was.
 */
#include "engine/core/codec.h"

#include "engine/core/input_limits.h"

namespace engine {

std::string describe_value(const Value& v) {
    std::string text = to_json(v);
    // Keeps the JSON part to 40 bytes: a text of 41 becomes its first 37 and three dots.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return std::string(v.kind_name()) + " " + limits::shorten(text);
}

bool number_as_float(const Value& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.as_number();
    // Tested on the double, before the cast, because converting a value beyond float's range is
    // undefined. 1e39 is refused, as the largest float is about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    out = float(d);
    return true;
}

// The array at out needs room for count floats. A failure at item i leaves the earlier items
// already written, so callers pass a scratch array.
bool read_floats(const Value& v, float* out, std::size_t count, ReadContext& ctx) {
    const std::string wanted = "a list of " + std::to_string(count) + " numbers";
    if (!v.is_array() || v.as_array().size() != count)
        return ctx.fail("expected " + wanted + ", found " + describe_value(v));
    for (std::size_t i = 0; i < count; ++i) {
        const Value& item = v.as_array()[i];
        if (!item.is_number()) return ctx.fail("expected " + wanted + ", found " + describe_value(v));
        if (!number_as_float(item, out[i]))
            return ctx.fail("item " + std::to_string(i) + ": expected a number within a float's range, found " +
                            describe_value(item));
    }
    return true;
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with channels 0..1.
bool Codec<Color>::read(const Value& v, Color& out, ReadContext& ctx) {
    if (v.is_string()) {
        auto c = from_hex(v.as_string());
        if (!c) return ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + describe_value(v));
        out = *c;
        return true;
    }
    if (v.is_array() && v.as_array().size() == 3) {
        float f[3];
        if (!read_floats(v, f, 3, ctx)) return false;
        // Three channels mean an opaque colour: [1, 0.5, 0] gets alpha 1.
        out = {f[0], f[1], f[2], 1};
        return true;
    }
    float f[4];
    // This message replaces the one read_floats left, which would mention only four numbers.
    if (!v.is_array() || !read_floats(v, f, 4, ctx))
        return ctx.fail("expected a colour \"#RRGGBB\" or a list of 3 or 4 numbers, found " + describe_value(v));
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

Value Codec<Color>::write(const Color& c) { return to_hex(c); }

// A list of keys, each [time, value] or [time, value, in_tangent, out_tangent].
bool Codec<Curve>::read(const Value& v, Curve& out, ReadContext& ctx) {
    if (!v.is_array()) return ctx.fail("expected a list of curve keys, found " + describe_value(v));
    std::vector<Keyframe> keys;
    for (std::size_t i = 0; i < v.as_array().size(); ++i) {
        const Value& key = v.as_array()[i];
        // Tangents a key does not give stay zero: [2, 5] becomes time 2, value 5, tangents 0 and
        // 0.
        float f[4] = {0, 0, 0, 0};
        const std::size_t n = key.is_array() ? key.as_array().size() : 0;
        // The length is checked first, so read_floats cannot write past the four floats of f.
        if ((n != 2 && n != 4) || !read_floats(key, f, n, ctx))
            return ctx.fail("key " + std::to_string(i) + ": expected [time, value] or [time, value, in, out], found " +
                            describe_value(key));
        keys.push_back({f[0], f[1], f[2], f[3]});
    }
    out = Curve::from_keys(std::move(keys));
    return true;
}

Value Codec<Curve>::write(const Curve& c) {
    Value::Array keys;
    // Keys are written in the four-item form, which read accepts, even if they were read from two
    // items.
    for (const auto& k : c.keys) keys.push_back(Value::Array{k.time, k.value, k.in_tangent, k.out_tangent});
    return keys;
}

}  // namespace engine
