#pragma once
// PNG files of RGBA pictures (libpng).

#include "engine/platform/pixels.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Writes `picture` as an 8-bit RGBA PNG. False, with the reason naming the file, on failure.
bool write_png(const std::filesystem::path& file, const Pixels& picture, std::string& error);

// Reads any PNG as 8-bit RGBA. Empty, with the reason naming the file, on failure.
std::optional<Pixels> read_png(const std::filesystem::path& file, std::string& error);

}  // namespace engine
