#pragma once
// Value: the plain data tree that scene files, the automation runner and diagnostics share.
// Scene fields are read from and written to Values by the reflection codecs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct Value {
    using Array = std::vector<Value>;
    using Object = std::vector<std::pair<std::string, Value>>;  // keeps the file's key order
    using Data = std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object>;

    Data data;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data(b) {}
    Value(int i) : data(std::int64_t{i}) {}
    Value(std::int64_t i) : data(i) {}
    Value(float f) : data(double{f}) {}
    Value(double d) : data(d) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(Array a) : data(std::move(a)) {}
    Value(Object o) : data(std::move(o)) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(data); }
    bool is_bool() const { return std::holds_alternative<bool>(data); }
    bool is_int() const { return std::holds_alternative<std::int64_t>(data); }
    bool is_number() const { return is_int() || std::holds_alternative<double>(data); }
    bool is_string() const { return std::holds_alternative<std::string>(data); }
    bool is_array() const { return std::holds_alternative<Array>(data); }
    bool is_object() const { return std::holds_alternative<Object>(data); }

    bool as_bool() const { return std::get<bool>(data); }
    std::int64_t as_int() const { return std::get<std::int64_t>(data); }
    double as_number() const { return is_int() ? double(as_int()) : std::get<double>(data); }
    const std::string& as_string() const { return std::get<std::string>(data); }
    const Array& as_array() const { return std::get<Array>(data); }
    Array& as_array() { return std::get<Array>(data); }
    const Object& as_object() const { return std::get<Object>(data); }
    Object& as_object() { return std::get<Object>(data); }

    // Member of an object value, or null when absent or not an object.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    void set(std::string_view key, Value v);

    // The name of the kind held, for error messages: "null", "bool", "integer", ...
    const char* kind_name() const;

    bool operator==(const Value&) const = default;
};

// JSON text, for dumps and error messages.
std::string to_json(const Value& v, int indent = -1);
// Parses JSON text; on failure returns nullopt and fills `error` (with line and column).
// Texts past the limits of engine/core/input_limits.h (size, nesting, string length) and
// numbers beyond a double (1e999) are errors.
std::optional<Value> parse_json(std::string_view text, std::string& error);

}  // namespace engine
