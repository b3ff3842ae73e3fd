#include "engine/core/value.h"

#include "engine/core/bounded_read.h"
#include "engine/core/input_limits.h"
#include "engine/core/json_fast_path.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine {

using Json = nlohmann::ordered_json;

const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (const auto& [k, v] : as_object())
        if (k == key) return &v;
    return nullptr;
}

Value* Value::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

void Value::set(std::string_view key, Value v) {
    if (!is_object()) data = Object{};
    if (Value* existing = find(key)) {
        *existing = std::move(v);
        return;
    }
    as_object().emplace_back(std::string(key), std::move(v));
}

const char* Value::kind_name() const {
    static constexpr const char* names[] = {"null", "bool", "integer", "number", "string", "list", "object"};
    return names[data.index()];
}

namespace {

Json to_nlohmann(const Value& v) {
    struct Visit {
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(bool b) const { return b; }
        Json operator()(std::int64_t i) const { return i; }
        Json operator()(double d) const { return std::isfinite(d) ? Json(d) : Json(nullptr); }
        Json operator()(const std::string& s) const { return s; }
        Json operator()(const Value::Array& a) const {
            Json j = Json::array();
            for (const auto& item : a) j.push_back(to_nlohmann(item));
            return j;
        }
        Json operator()(const Value::Object& o) const {
            Json j = Json::object();
            for (const auto& [k, item] : o) j[k] = to_nlohmann(item);
            return j;
        }
    };
    return std::visit(Visit{}, v.data);
}

}  // namespace

// Invalid UTF-8 (a damaged store, a script's literal) is written as U+FFFD rather than
// stopping the dump.
std::string to_json(const Value& v, int indent) {
    return to_nlohmann(v).dump(indent, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Line and column of a byte offset, for messages.
std::string where_in(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    const auto line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n');
    const auto line_start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const auto column = line_start == std::string_view::npos || line_start >= at ? at + 1 : at - line_start;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Nesting and string lengths, checked before parsing: the tree and its destructor recurse
// once per level. Strings count in bytes as written, escapes included.
std::optional<std::string> beyond_limits(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    std::size_t string_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            if (i - string_start > limits::max_json_string_bytes)
                return where_in(text, string_start) + ": a string longer than the limit of " +
                       std::to_string(limits::max_json_string_bytes) + " bytes";
        } else if (c == '"') {
            in_string = true;
            string_start = i;
        } else if (c == '[' || c == '{') {
            if (++depth > limits::max_json_depth)
                return where_in(text, i) + ": lists and objects nest deeper than the limit of " +
                       std::to_string(limits::max_json_depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// GCC 12 sees a moved-from variant in add() as maybe uninitialised (a false positive that comes
// and goes with its inlining choices).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Builds Values straight from nlohmann's event parser: no intermediate tree, and every error
// (a number past a double among them, which nlohmann's tree parser throws as another kind)
// comes back as a message with its place.
class ValueBuilder : public nlohmann::json_sax<Json> {
public:
    explicit ValueBuilder(std::string_view text) : text_(text) {}

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(b); }
    bool number_integer(std::int64_t i) override { return add(i); }
    bool number_unsigned(std::uint64_t u) override {
        return add(u <= std::uint64_t(INT64_MAX) ? Value(std::int64_t(u)) : Value(double(u)));
    }
    bool number_float(double d, const std::string&) override { return add(d); }
    bool string(std::string& s) override { return add(std::move(s)); }
    bool binary(Json::binary_t&) override { return add(Value()); }
    bool start_object(std::size_t) override { return open(Value::Object{}); }
    bool key(std::string& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::Array{}); }
    bool end_array() override { return close(); }
    // `position` is just past where the parser stopped; a number out of range is named by its
    // start (its token is the number as written; other tokens are quoted with escapes).
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
        const bool number = dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr;
        const std::size_t start = number && position >= token.size() ? position - token.size()
                                  : position == 0                     ? 0
                                                                      : position - 1;
        error_ = where_in(text_, start) + ": " + reason(e.what());
        return false;
    }

    std::optional<Value> result() { return error_.empty() ? std::optional<Value>(std::move(root_)) : std::nullopt; }
    const std::string& error() const { return error_; }

private:
    // nlohmann's text without its own prefix and place, the token it stopped at shortened.
    static std::string reason(std::string what) {
        if (auto bracket = what.find("] "); what.starts_with("[json.exception") && bracket != std::string::npos)
            what.erase(0, bracket + 2);
        if (what.starts_with("parse error"))
            if (auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
        static constexpr std::string_view last = "; last read: '";
        if (auto at = what.find(last); at != std::string::npos) {
            std::string token = what.substr(at + last.size());
            if (token.ends_with('\'')) token.pop_back();
            what = what.substr(0, at + last.size()) + limits::shorten(token) + "'";
        }
        return what;
    }

    bool add(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Value& top = *stack_.back();
        if (top.is_array()) {
            top.as_array().push_back(std::move(v));
        } else {
            top.as_object().emplace_back(std::move(key_), std::move(v));
        }
        return true;
    }

    bool open(Value container) {
        Value* where = nullptr;
        if (stack_.empty()) {
            root_ = std::move(container);
            where = &root_;
        } else {
            Value& top = *stack_.back();
            if (top.is_array()) {
                top.as_array().push_back(std::move(container));
                where = &top.as_array().back();
            } else {
                top.as_object().emplace_back(std::move(key_), std::move(container));
                where = &top.as_object().back().second;
            }
        }
        stack_.push_back(where);
        return true;
    }

    bool close() {
        Value& top = *stack_.back();
        if (top.is_object()) json_detail::keep_last_of_each_key(top.as_object());
        stack_.pop_back();
        return true;
    }

    std::string_view text_;
    Value root_;
    // Open containers, innermost last. Only the innermost grows, so the others stay put.
    std::vector<Value*> stack_;
    std::string key_;
    std::string error_;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

std::optional<Value> parse_json(std::string_view text, std::string& error) {
    if (text.size() > limits::max_content_file_bytes) {
        error = "the text is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                std::to_string(limits::max_content_file_bytes);
        return std::nullopt;
    }
    // Content is plain JSON within the limits: the quick reader takes it. What it declines is
    // checked against the limits and read by the full parser, which names the fault.
    if (auto value = json_detail::read_plain(text)) return value;
    if (auto why = beyond_limits(text)) {
        error = *why;
        return std::nullopt;
    }
    return json_detail::read_full(text, error);
}

std::optional<Value> json_detail::read_full(std::string_view text, std::string& error) {
    ValueBuilder builder(text);
    Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true, false);
    auto value = builder.result();
    if (!value) error = builder.error();
    return value;
}

namespace limits {

std::string shorten(std::string_view text, std::size_t max_chars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (chars == max_chars) return out + "…";
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid || (n == 1 && ((c < 0x20 && c != '\t') || c == 0x7F))) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
        ++chars;
    }
    return out;
}

}  // namespace limits

}  // namespace engine
