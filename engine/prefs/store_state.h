#pragma once
// Internal to engine/prefs: what an open store holds, and the steps shared by opening and writing.

#include "engine/prefs/pref_store.h"
#include "engine/prefs/sqlite_handles.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace engine::prefs_detail {

// The type codes stored in the `type` column.
constexpr int type_code(PrefType type) {
    switch (type) {
        case PrefType::Int: return 0;
        case PrefType::Float: return 1;
        case PrefType::String: return 2;
    }
    return -1;
}

constexpr std::optional<PrefType> type_from_code(std::int64_t code) {
    switch (code) {
        case 0: return PrefType::Int;
        case 1: return PrefType::Float;
        case 2: return PrefType::String;
        default: return std::nullopt;
    }
}

struct StoreState {
    Db db;
    std::filesystem::path file;  // empty for an in-memory store
    // The whole store, kept in memory so that reads never touch SQLite; it always holds the
    // latest write, saved or not.
    std::map<std::string, PrefEntry, std::less<>> entries;
    std::set<std::string, std::less<>> pending;  // keys whose latest value is not in the file yet
    Statement upsert;
    int open_batches = 0;  // writes wait in `pending` while a Batch is open
    bool failed = false;   // the last save failed; the next success is logged
    // Keys already reported as read with another type than stored, until they are written again.
    std::set<std::string, std::less<>> mistyped;
};

}  // namespace engine::prefs_detail
