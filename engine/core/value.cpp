#include "engine/core/value.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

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

Value from_nlohmann(const Json& j) {
    switch (j.type()) {
        case Json::value_t::boolean: return j.get<bool>();
        case Json::value_t::number_integer: return j.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u <= std::uint64_t(INT64_MAX)) return std::int64_t(u);
            return double(u);
        }
        case Json::value_t::number_float: return j.get<double>();
        case Json::value_t::string: return j.get<std::string>();
        case Json::value_t::array: {
            Value::Array a;
            a.reserve(j.size());
            for (const auto& item : j) a.push_back(from_nlohmann(item));
            return a;
        }
        case Json::value_t::object: {
            Value::Object o;
            o.reserve(j.size());
            for (const auto& [k, item] : j.items()) o.emplace_back(k, from_nlohmann(item));
            return o;
        }
        default: return nullptr;
    }
}

}  // namespace

std::string to_json(const Value& v, int indent) { return to_nlohmann(v).dump(indent); }

std::optional<Value> parse_json(std::string_view text, std::string& error) {
    try {
        return from_nlohmann(Json::parse(text));
    } catch (const Json::parse_error& e) {
        // nlohmann reports a byte offset; people want a line and a column.
        const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        const auto line = 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n');
        const auto line_start = text.rfind('\n', at == 0 ? 0 : at - 1);
        const auto column = line_start == std::string_view::npos ? at + 1 : at - line_start;
        std::string what = e.what();
        if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return std::nullopt;
    }
}

}  // namespace engine
