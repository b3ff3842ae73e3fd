#pragma once
// Internal to engine/prefs: moving a damaged store file out of the way without losing it.

#include <ctime>
#include <filesystem>
#include <string>

namespace engine::prefs_detail {

// The first "<file>.damaged-YYYYMMDD-HHMMSS" (local time of `now`) that is free together with its
// -wal and -shm names; when taken, "-2", "-3", ... is appended.
std::filesystem::path aside_name(const std::filesystem::path& file, std::time_t now);

struct SetAside {
    std::filesystem::path path;  // where the file went; empty when the file itself stayed
    std::string error;           // names the paths and the reason; empty on success
};

// Renames `file`, then its -wal and -shm files when present, to aside_name(file, now). Nothing is
// overwritten or deleted. The companions matter: a stale WAL left beside a fresh store would be
// replayed into it, so failing to move one is an error too.
SetAside set_aside(const std::filesystem::path& file, std::time_t now);

}  // namespace engine::prefs_detail
