#pragma once
// The preference store: the game's saved progress as typed key/value pairs in one SQLite file.
//
// Contract
// - One row per key, holding one of three types. Writing a key with another type replaces the row
//   and its type; reading a key stored with another type returns the caller's default and logs
//   an error naming the key and both types (once per key, until the key is written again).
// - A write is durable when the call returns (WAL journal, synchronous=FULL: the WAL is synced on
//   every commit), so a crash or power loss never loses a write that returned, nor corrupts the file.
// - A write that cannot be saved (disk full, a medium gone read-only, an I/O error) logs
//   an error naming the key and the reason. The value still takes effect for later reads, and the
//   key stays pending: every later write, and closing the store, tries to save it again.
// - Writes made while a Batch is open reach the file together, in one SQLite transaction, when
//   the outermost Batch closes: after a crash the file holds all of them or none.
// - Reads come from an in-memory copy loaded at open: no SQL on the read path.
// - Keys are case-sensitive byte strings and may contain spaces ("3 race_Time").
// - Not thread-safe: used from the main thread only. While open, the store holds an exclusive lock
//   on its file, so it is the file's only reader and writer: a second open of the same file, from
//   this process or another, fails as locked.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace prefs_detail {
struct StoreState;
}

enum class PrefType { Int, Float, String };

struct PrefEntry {
    std::string key;
    PrefType type = PrefType::Int;
    std::int64_t int_value = 0;
    double float_value = 0;
    std::string string_value;
};

struct [[nodiscard]] PrefStoreResult;

class PrefStore {
public:
    // Opens or creates the store file (and its folder). A damaged or unreadable file is never
    // deleted: it is renamed aside ("prefs.sqlite.damaged-20261222-101500", with its -wal and -shm
    // files), an error line naming both paths is logged, and an empty store is opened in its place.
    // Damaged means: not a SQLite database, failing PRAGMA quick_check, another schema, or not
    // writable. A zero-length file is a valid empty store (what SQLite makes of a new file).
    // A file locked by another process is not damage: that is an error and the file is untouched.
    [[nodiscard]] static PrefStoreResult open(const std::filesystem::path& file);
    // A store that lives in memory only (tests). file() is empty. Throws std::runtime_error only
    // when SQLite cannot allocate it.
    static std::unique_ptr<PrefStore> open_in_memory();

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    ~PrefStore();  // saves what is still pending, logging what cannot be saved

    int get_int(std::string_view key, int default_value) const;
    float get_float(std::string_view key, float default_value) const;
    std::string get_string(std::string_view key, std::string_view default_value) const;
    void set_int(std::string_view key, int value);
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);

    // A boolean preference is an int key: absent gives the default, otherwise true exactly when the
    // stored int is 1. A key of another type counts as absent.
    bool get_bool(std::string_view key, bool default_value) const;
    void set_bool(std::string_view key, bool value);  // stores 1 or 0

    // Groups the writes of one event (a win, a purchase) so that they are saved together or not at
    // all. Reads see each new value at once; nothing reaches the file before the outermost Batch
    // closes. A batch that cannot be saved leaves all its keys pending, to be saved together later.
    class Batch {
    public:
        explicit Batch(PrefStore& store);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();

    private:
        PrefStore& store_;
    };

    bool has_key(std::string_view key) const;
    std::vector<PrefEntry> entries() const;  // sorted by key (byte order), for diagnostics
    const std::filesystem::path& file() const;
    // Keys whose last write has not reached the file yet (see the contract above).
    std::size_t pending_count() const;

private:
    explicit PrefStore(std::unique_ptr<prefs_detail::StoreState> state);
    const PrefEntry* find(std::string_view key, PrefType type) const;
    void write(PrefEntry entry);
    void save_pending();

    std::unique_ptr<prefs_detail::StoreState> state_;
};

// Result of PrefStore::open. `store` is null exactly when `error` is set.
struct [[nodiscard]] PrefStoreResult {
    std::unique_ptr<PrefStore> store;
    std::string error;                // names the path and the reason
    std::filesystem::path set_aside;  // where a damaged file was moved; empty when none was
    explicit operator bool() const { return store != nullptr; }
};

}  // namespace engine
