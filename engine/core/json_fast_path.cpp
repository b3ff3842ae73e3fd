/*
 * Reads JSON in one forward pass by recursive descent. read_plain starts a PlainReader, whose
 * value() picks a reader by the first character; object() and array() call value() again for what
 * they hold. They share one cursor, and the first false ends the whole read: nothing rewinds, and
 * the half-built Value is dropped for nullopt. Each finished object with members goes through
 * keep_last_of_each_key. A change that accepts more text must still give the full parser's value
 * for it.
 */
#include "engine/core/json_fast_path.h"

#include "engine/core/input_limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

namespace engine::json_detail {

namespace {

// Good for one document, since the cursor is not reset. It points into the caller's text, which
// must outlive it.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<Value> document() {
        Value v;
        skip_space();
        if (!value(v)) return std::nullopt;
        skip_space();
        // Anything left after the first value declines the text, as in "1 2".
        if (p_ != end_) return std::nullopt;
        return v;
    }

private:
    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        // The length is compared first, so the view never reaches past end_; the text need not end
        // in a null character.
        if (std::size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    bool value(Value& out) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out);
            case '[': return array(out);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out.data = std::move(s);
                return true;
            }
            // The value is set before the word is checked; on a false return the document is
            // dropped with it. In "true1" the word passes and the caller then stops at the 1.
            case 't': out.data = true; return literal("true");
            case 'f': out.data = false; return literal("false");
            case 'n': out.data = std::monostate{}; return literal("null");
            default: return number(out);
        }
    }

    // Room made at once for a container's first items: growing one item at a time from nothing
    // would allocate three times on the way to three (a vector, a colour).
    static constexpr std::size_t first_capacity = 4;

    // Nesting past the limit is left to the full path, which names the place.
    struct Level {
        // Counts the containers open now. The destructor takes the level back on every return;
        // with the limit at 64, the 65th nested one is declined.
        explicit Level(int& depth) : depth_(depth) { ++depth_; }
        ~Level() { --depth_; }
        bool within() const { return depth_ <= limits::max_json_depth; }
        int& depth_;
    };

    bool object(Value& out) {
        const Level level(depth_);
        if (!level.within()) return false;
        ++p_;  // '{'
        Value::Object members;
        skip_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            out.data = std::move(members);
            return true;
        }
        // Reserved only past the empty case, so "{}" asks for no room.
        members.reserve(first_capacity);
        while (true) {
            skip_space();
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skip_space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skip_space();
            // The pair is built in place with an empty value, which is then parsed where it will
            // stay. Nested calls fill containers of their own, so the reference to the last member
            // holds meanwhile.
            members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::forward_as_tuple());
            if (!value(members.back().second)) return false;
            skip_space();
            if (p_ == end_) return false;
            // After a comma the loop insists on a quote, which declines {"a":1,}.
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            break;
        }
        keep_last_of_each_key(members);
        out.data = std::move(members);
        return true;
    }

    bool array(Value& out) {
        const Level level(depth_);
        if (!level.within()) return false;
        ++p_;  // '['
        Value::Array items;
        skip_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out.data = std::move(items);
            return true;
        }
        items.reserve(first_capacity);
        while (true) {
            skip_space();
            // In "[1,]" the item added for the missing value meets ']', which number() refuses.
            items.emplace_back();
            if (!value(items.back())) return false;
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            break;
        }
        out.data = std::move(items);
        return true;
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(std::uint32_t& out) {
        if (end_ - p_ < 4) return false;
        // Four digits build up from the left: "00e9" gives 14 * 16 + 9 = 233. The cursor moves
        // only once all four are good.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hex_digit(p_[i]);
            if (d < 0) return false;
            out = out * 16 + std::uint32_t(d);
        }
        p_ += 4;
        return true;
    }

    // Splits a code point into groups of six bits behind a lead byte: U+20AC becomes E2 82 AC. The
    // caller has already ruled out surrogates, and the largest pair gives U+10FFFF, so four bytes
    // are enough.
    static void append_utf8(std::string& s, std::uint32_t cp) {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    // One well-formed UTF-8 sequence (no overlong forms, no surrogates, at most U+10FFFF).
    bool utf8_sequence(std::string& s) {
        // Read as unsigned, because a plain char may be negative from 0x80 up and would fail the
        // range tests.
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        const unsigned char c = byte(0);
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        // C0 and C1 are left out: they could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After E0 a second byte under A0 would be an overlong form of something below U+0800;
            // after ED one above 9F would be a surrogate.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // F0 90 begins at U+10000, the first code point that needs four bytes; F4 8F ends at
            // U+10FFFF.
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Must come before the other bytes are looked at; so far only the first is known to exist.
        if (end_ - p_ < length) return false;
        if (byte(1) < low || byte(1) > high) return false;
        for (int i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
        s.append(p_, std::size_t(length));
        p_ += length;
        return true;
    }

    // A string longer than the limit as written (escapes included) is left to the full path.
    bool string(std::string& s) {
        // Kept to measure the string as written. The distance counts the opening quote but not the
        // closing one, so 65535 bytes between the quotes pass and 65536 are declined.
        const char* open = p_++;  // '"'
        while (true) {
            const char* run = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            // Plain ASCII is copied as one run; only a quote, an escape, a control character or a
            // byte from 0x80 up breaks it.
            s.append(run, std::size_t(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                if (std::size_t(p_ - open) > limits::max_json_string_bytes) return false;
                ++p_;
                return true;
            }
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!utf8_sequence(s)) return false;
                continue;
            }
            // An escape.
            if (++p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(s, cp);
                    break;
                }
                default: return false;
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, classified as the full parser does: a
    // whole number that fits 64 bits is an integer (one past INT64_MAX only as unsigned, which
    // becomes a double), anything else a double.
    bool number(Value& out) {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return false;
        // No digit may follow a leading zero: "012" ends here after the 0, and the caller refuses
        // the 1.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (whole) {
            if (negative) {
                std::int64_t i = 0;
                // Below INT64_MIN the conversion reports out of range, and the text is read again
                // as a double further down.
                if (std::from_chars(start, p_, i).ec == std::errc{}) {
                    out.data = i;
                    return true;
                }
            } else {
                std::uint64_t u = 0;
                if (std::from_chars(start, p_, u).ec == std::errc{}) {
                    // 9223372036854775807 stays an integer and 9223372036854775808 becomes a
                    // double. Past 64 unsigned bits from_chars fails, and the double path below
                    // takes over.
                    if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                        out.data = std::int64_t(u);
                    else
                        out.data = double(u);
                    return true;
                }
            }
        }
        double d = 0;
        const auto read = std::from_chars(start, p_, d);
        // 1e999 is out of range and declined. The conversion must also end exactly where the
        // grammar check did.
        if (read.ec != std::errc{} || read.ptr != p_ || !std::isfinite(d)) return false;
        out.data = d;
        return true;
    }

    // The next character to read; it may equal end_, so each read tests for that first.
    const char* p_;
    const char* end_;
    int depth_ = 0;
};

}  // namespace

std::optional<Value> read_plain(std::string_view text) { return PlainReader(text).document(); }

void keep_last_of_each_key(Value::Object& o) {
    if (o.size() < 2) return;
    // Most objects have a handful of distinct keys: look before sorting anything.
    bool repeated = false;
    // Comparing pairs takes at most 120 steps for 16 keys and needs no memory. Longer lists go
    // straight to the sort.
    if (o.size() <= 16) {
        for (std::size_t i = 1; i < o.size() && !repeated; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (o[i].first == o[j].first) {
                    repeated = true;
                    break;
                }
        if (!repeated) return;
    }
    std::vector<std::size_t> order(o.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes and leaves the members in place. Being stable, it keeps equal keys in written
    // order, so a run's first index is the key's first place and its last index the last value.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return o[a].first < o[b].first; });
    std::vector<bool> drop(o.size(), false);
    bool any = false;
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        // i to j spans one run of equal keys. For a:1, b:2, a:3 the order is 0, 2, 1: the run 0, 2
        // moves the 3 into member 0 and drops member 2, leaving a:3, b:2.
        std::size_t j = i;
        while (j + 1 < order.size() && o[order[j + 1]].first == o[order[i]].first) ++j;
        if (j == i) continue;
        o[order[i]].second = std::move(o[order[j]].second);
        for (std::size_t k = i + 1; k <= j; ++k) drop[order[k]] = true;
        any = true;
        // The loop's own step then goes on to the next run.
        i = j;
    }
    if (!any) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < o.size(); ++i) {
        if (drop[i]) continue;
        // Closes the gaps in place, keeping the order. `out` never passes i, and the test avoids
        // moving a member onto itself.
        if (out != i) o[out] = std::move(o[i]);
        ++out;
    }
    o.resize(out);
}

}  // namespace engine::json_detail
