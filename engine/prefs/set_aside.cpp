/*
 * Moves a damaged store file and its SQLite companions to a free name in the same folder.
 * set_aside() gets the target from aside_name(), renames the main file first and then each
 * companion that exists, and stops at the first failure, reporting how far it got.
 */
#include "engine/prefs/set_aside.h"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <system_error>

namespace engine::prefs_detail {
namespace {

constexpr std::array<std::string_view, 2> companion_suffixes = {"-wal", "-shm"};

// Appends to the file name without a separator: "prefs.sqlite" and "-wal" give "prefs.sqlite-wal".
std::filesystem::path with_suffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// A dangling symbolic link counts as taken: renaming onto it would replace it.
bool taken(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// A name counts as free only if its companion names are too, so that the later renames find their
// targets unoccupied.
bool free_with_companions(const std::filesystem::path& candidate) {
    if (taken(candidate)) return false;
    for (std::string_view suffix : companion_suffixes) {
        if (taken(with_suffix(candidate, suffix))) return false;
    }
    return true;
}

std::string timestamp(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return std::string(text.data(), length);
}

}  // namespace

std::filesystem::path aside_name(const std::filesystem::path& file, std::time_t now) {
    const std::filesystem::path base = with_suffix(file, ".damaged-" + timestamp(now));
    std::filesystem::path candidate = base;
    // Each try starts again from `base`, so the third candidate ends in "-3", not "-2-3".
    for (int copy = 2; !free_with_companions(candidate); ++copy) {
        candidate = with_suffix(base, fmt::format("-{}", copy));
    }
    return candidate;
}

SetAside set_aside(const std::filesystem::path& file, std::time_t now) {
    const std::filesystem::path target = aside_name(file, now);
    std::error_code error;
    std::filesystem::rename(file, target, error);
    if (error) {
        // Nothing has moved yet, which the empty path tells the caller.
        return {{}, fmt::format("cannot move {} to {}: {}", file.string(), target.string(), error.message())};
    }
    for (std::string_view suffix : companion_suffixes) {
        const std::filesystem::path from = with_suffix(file, suffix);
        if (!taken(from)) continue;
        // The companion keeps its suffix after the new name, because SQLite finds a WAL by the
        // database's name plus "-wal".
        const std::filesystem::path to = with_suffix(target, suffix);
        std::filesystem::rename(from, to, error);
        if (error) {
            // Path and error are both set here: the main file has moved and isn't moved back.
            return {target, fmt::format("moved {} to {} but cannot move {} to {}: {}", file.string(),
                                        target.string(), from.string(), to.string(), error.message())};
        }
    }
    return {target, {}};
}

}  // namespace engine::prefs_detail
