/*
 * Serves typed preferences from a map in memory and writes changes through to SQLite. The getters
 * go through find(), which reads that map; the setters build a PrefEntry for write(), which
 * updates the map, marks the key pending and, unless a Batch is open, calls save_pending().
 * Pending keys are cleared only once a save has succeeded, so after a failure the next save takes
 * them along. The map, the pending keys and the batch depth live together in the StoreState behind
 * state_.
 */
#include "engine/prefs/pref_store.h"

#include "engine/log/log.h"
#include "engine/prefs/store_state.h"

#include <utility>

namespace engine {
namespace {

using prefs_detail::SqlStatus;
using prefs_detail::StoreState;

const char* type_name(PrefType type) {
    switch (type) {
        case PrefType::Int: return "int";
        case PrefType::Float: return "float";
        case PrefType::String: return "string";
    }
    return "unknown";
}

std::string describe(const StoreState& state) {
    return state.file.empty() ? "(memory)" : state.file.string();
}

PrefEntry entry_of(std::string_view key, PrefType type) {
    PrefEntry entry;
    entry.key = key;
    entry.type = type;
    return entry;
}

// Fills parameter 3, the value, with the bind call for the entry's type. SQLITE_STATIC makes
// SQLite keep a pointer to the text instead of a copy, so `entry` must stay unchanged until save()
// clears the bindings.
SqlStatus bind_value(sqlite3_stmt* statement, const PrefEntry& entry) {
    switch (entry.type) {
        case PrefType::Int: return {sqlite3_bind_int64(statement, 3, entry.int_value), {}};
        case PrefType::Float: return {sqlite3_bind_double(statement, 3, entry.float_value), {}};
        case PrefType::String:
            return {sqlite3_bind_text64(statement, 3, entry.string_value.data(), entry.string_value.size(),
                                        SQLITE_STATIC, SQLITE_UTF8),
                    {}};
    }
    // Reached only by a type outside the enum; the status is a failure, so save() skips the
    // statement.
    return {SQLITE_MISUSE, "unknown preference type"};
}

// One autocommit upsert: with WAL and synchronous=FULL it has reached the disk when this returns.
SqlStatus save(StoreState& state, const PrefEntry& entry) {
    sqlite3* db = state.db.get();
    sqlite3_stmt* statement = state.upsert.get();
    SqlStatus status{
        sqlite3_bind_text64(statement, 1, entry.key.data(), entry.key.size(), SQLITE_STATIC, SQLITE_UTF8),
        {}};
    // Each step runs only while the status is still ok, so the first failure is the one returned
    // and a half-bound statement isn't run.
    if (status.ok()) status.code = sqlite3_bind_int(statement, 2, prefs_detail::type_code(entry.type));
    if (status.ok()) status = bind_value(statement, entry);
    if (status.ok()) {
        status = prefs_detail::run(db, statement);
    } else if (status.message.empty()) {
        // The bind calls above hand back a bare code, so the text comes from the code itself; a
        // message already set by bind_value is kept.
        status.message = sqlite3_errstr(status.code);
    }
    // The bindings point into the entry; drop them before it can change.
    sqlite3_clear_bindings(statement);
    return status;
}

// Saves every pending key in one transaction: keys written together (a Batch, or writes that
// failed and wait together) reach the file together or not at all.
SqlStatus save_all(StoreState& state) {
    // A lone key needs no explicit transaction, since its upsert commits by itself.
    if (state.pending.size() == 1) return save(state, state.entries.find(*state.pending.begin())->second);
    sqlite3* db = state.db.get();
    // IMMEDIATE takes the write lock at the start, so a lock conflict shows up here, before any
    // row is written.
    SqlStatus status = prefs_detail::exec(db, "BEGIN IMMEDIATE");
    // Every pending key has an entry: write() records the value before it marks the key.
    for (auto it = state.pending.begin(); status.ok() && it != state.pending.end(); ++it) {
        status = save(state, state.entries.find(*it)->second);
    }
    if (status.ok()) status = prefs_detail::exec(db, "COMMIT");
    // SQLite ends the transaction itself on some errors, such as a full disk, and a failed BEGIN
    // opens none; autocommit is then on and a ROLLBACK would only fail. Its result is dropped so
    // that `status` still holds the first error.
    if (!status.ok() && !sqlite3_get_autocommit(db)) prefs_detail::exec(db, "ROLLBACK");
    return status;
}

// Quotes and joins the pending keys for log lines: keys a and b give "a", "b".
std::string key_list(const StoreState& state) {
    std::string list;
    for (const std::string& key : state.pending) list += (list.empty() ? "\"" : ", \"") + key + "\"";
    return list;
}

}  // namespace

PrefStore::PrefStore(std::unique_ptr<prefs_detail::StoreState> state) : state_(std::move(state)) {}

PrefStore::~PrefStore() {
    if (!state_ || state_->pending.empty()) return;
    state_->open_batches = 0;
    save_pending();
    // A successful save has emptied `pending`, so this loop names only the keys that are lost.
    for (const std::string& key : state_->pending) {
        log::error("prefs: closing {} without having saved \"{}\"", describe(*state_), key);
    }
}

// Null for an absent key and for one of another type alike, which is how both end in the caller's
// default.
const PrefEntry* PrefStore::find(std::string_view key, PrefType type) const {
    const auto it = state_->entries.find(key);
    if (it == state_->entries.end()) return nullptr;
    if (it->second.type != type) {
        // Once per key: a value of the wrong type is about to be replaced by a default.
        if (state_->mistyped.insert(it->first).second)
            log::error("prefs: \"{}\" in {} is stored as {} but read as {}; the caller's default is used", key,
                       describe(*state_), type_name(it->second.type), type_name(type));
        return nullptr;
    }
    return &it->second;
}

int PrefStore::get_int(std::string_view key, int default_value) const {
    const PrefEntry* entry = find(key, PrefType::Int);
    return entry ? static_cast<int>(entry->int_value) : default_value;
}

float PrefStore::get_float(std::string_view key, float default_value) const {
    const PrefEntry* entry = find(key, PrefType::Float);
    // set_float widened the value to double, which is exact, so narrowing it here gives back the
    // same float.
    return entry ? static_cast<float>(entry->float_value) : default_value;
}

std::string PrefStore::get_string(std::string_view key, std::string_view default_value) const {
    const PrefEntry* entry = find(key, PrefType::String);
    return entry ? entry->string_value : std::string(default_value);
}

bool PrefStore::get_bool(std::string_view key, bool default_value) const {
    const PrefEntry* entry = find(key, PrefType::Int);
    // Only 1 counts as true: a key set to 2 through set_int reads as false here, whatever the
    // default.
    return entry ? entry->int_value == 1 : default_value;
}

void PrefStore::set_int(std::string_view key, int value) {
    PrefEntry entry = entry_of(key, PrefType::Int);
    entry.int_value = value;
    write(std::move(entry));
}

void PrefStore::set_float(std::string_view key, float value) {
    PrefEntry entry = entry_of(key, PrefType::Float);
    entry.float_value = value;
    write(std::move(entry));
}

void PrefStore::set_string(std::string_view key, std::string_view value) {
    PrefEntry entry = entry_of(key, PrefType::String);
    entry.string_value = value;
    write(std::move(entry));
}

void PrefStore::set_bool(std::string_view key, bool value) { set_int(key, value ? 1 : 0); }

// Ignores the type: a key stored as a string is present here although get_int would return its
// default.
bool PrefStore::has_key(std::string_view key) const {
    return state_->entries.find(key) != state_->entries.end();
}

std::vector<PrefEntry> PrefStore::entries() const {
    std::vector<PrefEntry> result;
    result.reserve(state_->entries.size());
    for (const auto& [key, entry] : state_->entries) result.push_back(entry);
    return result;
}

const std::filesystem::path& PrefStore::file() const { return state_->file; }

std::size_t PrefStore::pending_count() const { return state_->pending.size(); }

void PrefStore::write(PrefEntry entry) {
    StoreState& state = *state_;
    // The new value takes effect for reads at once, saved or not.
    std::string map_key = entry.key;
    // The entry must be in the map before its key is marked pending, because save_all() looks each
    // pending key up without checking that it was found. Saving reads the map too, so two writes
    // of one key in a Batch save the later value.
    const auto it = state.entries.insert_or_assign(std::move(map_key), std::move(entry)).first;
    state.mistyped.erase(it->first);
    state.pending.insert(it->first);
    // Saves whatever is pending, not just this key: if "a" failed earlier and "b" is written now,
    // both go into one transaction.
    if (state.open_batches == 0) save_pending();
}

void PrefStore::save_pending() {
    StoreState& state = *state_;
    if (state.pending.empty()) return;
    // Listed before the save, since the success message needs the names and `pending` is cleared
    // after it.
    const std::string keys = key_list(state);
    const SqlStatus status = save_all(state);
    if (!status.ok()) {
        log::error("prefs: could not save {} to {}: {}", keys, describe(state), status.message);
        state.failed = true;
        // Leaves `pending` whole: a failed transaction stored none of its keys.
        return;
    }
    if (state.failed) log::info("prefs: saved {} to {} after an earlier failure", keys, describe(state));
    state.failed = false;
    state.pending.clear();
}

PrefStore::Batch::Batch(PrefStore& store) : store_(store) { ++store_.state_->open_batches; }

PrefStore::Batch::~Batch() {
    // Batches nest by count: with two open, closing the inner one takes the depth from 2 to 1 and
    // saves nothing, and closing the outer one reaches 0 and saves. The store must outlive the
    // Batch, which holds a reference to it.
    if (--store_.state_->open_batches == 0) store_.save_pending();
}

}  // namespace engine
