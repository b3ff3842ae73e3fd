#pragma once
// The quick reader of JSON text that parse_json tries first. It reads the plain documents that
// content files are and declines anything else (an error, a byte-order mark, a number past a
// double's range): parse_json then reads the text with the full parser, which names the fault.
// Whatever it accepts, it reads exactly as the full parser does, value for value.

#include "engine/core/value.h"

#include <optional>
#include <string_view>

namespace engine::json_detail {

// The Value of `text`, or nullopt where the full parser has to decide (beyond the nesting and
// string limits of engine/core/input_limits.h too).
std::optional<Value> read_plain(std::string_view text);

// The full parser alone (nlohmann's event parser), for tests that compare the two.
std::optional<Value> read_full(std::string_view text, std::string& error);

// A key written twice keeps its first place and its last value.
void keep_last_of_each_key(Value::Object& o);

}  // namespace engine::json_detail
