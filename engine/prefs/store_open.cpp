// Opening a preference store: checking that the file is a store of ours, setting it up for durable
// writes, and moving a damaged file aside so that the game starts with an empty store instead.

#include "engine/prefs/pref_store.h"

#include "engine/log/log.h"
#include "engine/prefs/set_aside.h"
#include "engine/prefs/store_state.h"

#include <array>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

using prefs_detail::SqlStatus;
using prefs_detail::Statement;
using prefs_detail::StoreState;

// sqlite_schema keeps the statement text as written, so a table made here compares equal to it.
constexpr std::string_view schema_sql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr std::string_view upsert_sql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Why a file cannot be used as it is. Damage is the file's own fault and sends it aside; anything
// else (a lock held by another process, an I/O or memory failure) must leave the file alone.
struct Problem {
    bool damage = false;
    std::string reason;
};
using Check = std::optional<Problem>;  // empty: passed

Check problem_of(const SqlStatus& status) {
    if (status.ok()) return std::nullopt;
    switch (status.code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Problem{false, "it is locked by another process"};
        case SQLITE_NOTADB: return Problem{true, "it is not a SQLite database"};
        case SQLITE_CORRUPT: return Problem{true, "it is corrupt (" + status.message + ")"};
        case SQLITE_READONLY:
        case SQLITE_PERM: return Problem{true, "it is not writable (" + status.message + ")"};
        default: return Problem{false, status.message};
    }
}

std::string column_text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// The first column of the first row of `sql`.
Check query_text(sqlite3* db, std::string_view sql, std::string& out) {
    Statement statement;
    if (Check problem = problem_of(prefs_detail::prepare(db, sql, statement))) return problem;
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_ROW) out = column_text(statement.get(), 0);
    return problem_of(prefs_detail::status_of(db, code));
}

Check check_integrity(sqlite3* db) {
    std::string verdict;
    if (Check problem = query_text(db, "PRAGMA quick_check", verdict)) return problem;
    if (verdict != "ok") return Problem{true, "it fails its integrity check (" + verdict + ")"};
    return std::nullopt;
}

// A store holds its table and the index behind the primary key, and nothing else. An empty file
// holds nothing yet (`fresh`).
Check check_schema(sqlite3* db, bool& fresh) {
    using Row = std::array<std::string, 3>;  // type, name, sql
    const std::vector<Row> expected = {Row{"table", "prefs", std::string(schema_sql)},
                                       Row{"index", "sqlite_autoindex_prefs_1", ""}};
    Statement statement;
    SqlStatus status =
        prefs_detail::prepare(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", statement);
    if (Check problem = problem_of(status)) return problem;
    std::vector<Row> found;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        found.push_back({column_text(statement.get(), 0), column_text(statement.get(), 1),
                         column_text(statement.get(), 2)});
    }
    if (Check problem = problem_of(prefs_detail::status_of(db, code))) return problem;
    fresh = found.empty();
    if (fresh || found == expected) return std::nullopt;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i >= expected.size() || found[i] != expected[i]) {
            return Problem{true, "it holds another schema (" + found[i][0] + " \"" + found[i][1] + "\")"};
        }
    }
    return Problem{true, "it holds another schema (the prefs table without its key index)"};
}

int storage_class(PrefType type) {
    switch (type) {
        case PrefType::Int: return SQLITE_INTEGER;
        case PrefType::Float: return SQLITE_FLOAT;
        case PrefType::String: return SQLITE_TEXT;
    }
    return SQLITE_NULL;
}

std::string describe(const std::filesystem::path& file) { return file.empty() ? "(memory)" : file.string(); }

// A row that is not a preference is left in the file (a later write of its key replaces it) and
// ignored, rather than costing the player the whole store.
Check load(StoreState& state) {
    sqlite3* db = state.db.get();
    Statement statement;
    if (Check problem =
            problem_of(prefs_detail::prepare(db, "SELECT key, type, value FROM prefs", statement))) {
        return problem;
    }
    sqlite3_stmt* row = statement.get();
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(row)) == SQLITE_ROW) {
        PrefEntry entry;
        entry.key = column_text(row, 0);
        const std::optional<PrefType> type = prefs_detail::type_from_code(sqlite3_column_int64(row, 1));
        if (!type || sqlite3_column_type(row, 2) != storage_class(*type)) {
            log::error("prefs: {} holds \"{}\" with type code {} and a value of storage class {}; ignored it",
                       describe(state.file), entry.key, sqlite3_column_int64(row, 1),
                       sqlite3_column_type(row, 2));
            continue;
        }
        entry.type = *type;
        switch (entry.type) {
            case PrefType::Int: entry.int_value = sqlite3_column_int64(row, 2); break;
            case PrefType::Float: entry.float_value = sqlite3_column_double(row, 2); break;
            case PrefType::String: entry.string_value = column_text(row, 2); break;
        }
        std::string key = entry.key;
        state.entries.insert_or_assign(std::move(key), std::move(entry));
    }
    return problem_of(prefs_detail::status_of(db, code));
}

// Opens `file` (or a memory database when it is empty) as a store, or says why it cannot.
struct Attempt {
    std::unique_ptr<StoreState> state;
    Problem problem;
};

// Before SQLite's first use: a cache takes its pages one at a time as the store reads them (a
// store is a few pages) instead of 20 at once, which every start of the game would touch.
void page_cache_on_demand() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    (void)configured;  // refused once SQLite has started (a test that opened a database first)
}

Attempt attempt_open(const std::filesystem::path& file) {
    page_cache_on_demand();
    const bool in_memory = file.empty();
    auto state = std::make_unique<StoreState>();
    state->file = file;
    const std::string name = in_memory ? ":memory:" : file.string();
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    state->db.reset(raw);
    sqlite3* db = raw;
    if (code != SQLITE_OK) {
        const SqlStatus status = prefs_detail::status_of(db, code);
        std::error_code ignored;
        // The file is there but cannot even be read.
        if ((code & 0xff) == SQLITE_CANTOPEN && std::filesystem::is_regular_file(file, ignored)) {
            return {nullptr, {true, "it cannot be opened (" + status.message + ")"}};
        }
        return {nullptr, problem_of(status).value_or(Problem{})};
    }
    // Until the file has proven to be a store, closing it must neither checkpoint a WAL into it nor
    // delete that WAL: a damaged file goes aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return {nullptr, {true, "it is not writable"}};

    auto set_up = [&]() -> Check {
        // The lock is held while the store is open: a second copy of the game gets "locked" instead
        // of a copy of the progress that the two would then overwrite in turn. It also keeps the WAL
        // index in memory, so no -shm file is made.
        if (Check problem = problem_of(prefs_detail::exec(db, "PRAGMA locking_mode=EXCLUSIVE"))) {
            return problem;
        }
        if (Check problem = check_integrity(db)) return problem;
        bool fresh = false;
        if (Check problem = check_schema(db, fresh)) return problem;
        // A new store is made without waiting for the disk: until it holds a key there is nothing
        // to lose, and a file cut short by a crash fails the checks above and is replaced. Its
        // first saved key is synced like every later one.
        if (fresh && !in_memory) {
            if (Check problem = problem_of(prefs_detail::exec(db, "PRAGMA synchronous=OFF"))) return problem;
        }
        if (!in_memory) {
            std::string mode;
            if (Check problem = query_text(db, "PRAGMA journal_mode=WAL", mode)) return problem;
            if (mode != "wal") {
                return Problem{false, "it cannot use write-ahead logging (journal mode " + mode + ")"};
            }
        }
        if (fresh) {
            const std::string create(schema_sql);
            if (Check problem = problem_of(prefs_detail::exec(db, create.c_str()))) return problem;
        }
        if (!in_memory) {
            if (Check problem = problem_of(prefs_detail::exec(db, "PRAGMA synchronous=FULL"))) return problem;
        }
        if (Check problem = load(*state)) return problem;
        return problem_of(prefs_detail::prepare(db, upsert_sql, state->upsert));
    };
    if (Check problem = set_up()) return {nullptr, *problem};
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {std::move(state), {}};
}

}  // namespace

PrefStoreResult PrefStore::open(const std::filesystem::path& file) {
    if (file.empty()) return {nullptr, "prefs: no file name given for the store", {}};
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return {nullptr,
                fmt::format("prefs: cannot create the folder of {}: {}", file.string(), error.message()),
                {}};
    }

    Attempt first = attempt_open(file);
    if (first.state) {
        log::info("prefs: opened {} ({} keys)", file.string(), first.state->entries.size());
        return {std::unique_ptr<PrefStore>(new PrefStore(std::move(first.state))), {}, {}};
    }
    if (!first.problem.damage) {
        return {nullptr, fmt::format("prefs: cannot open {}: {}", file.string(), first.problem.reason), {}};
    }

    const prefs_detail::SetAside aside = prefs_detail::set_aside(file, std::time(nullptr));
    if (!aside.error.empty()) {
        return {
            nullptr,
            fmt::format("prefs: {} is damaged ({}) and {}", file.string(), first.problem.reason, aside.error),
            aside.path};
    }
    log::error("prefs: {} is damaged ({}); moved it aside to {} and started an empty store", file.string(),
               first.problem.reason, aside.path.string());

    Attempt fresh = attempt_open(file);
    if (!fresh.state) {
        return {nullptr,
                fmt::format("prefs: cannot open a new store at {} after moving the damaged one to {}: {}",
                            file.string(), aside.path.string(), fresh.problem.reason),
                aside.path};
    }
    return {std::unique_ptr<PrefStore>(new PrefStore(std::move(fresh.state))), {}, aside.path};
}

std::unique_ptr<PrefStore> PrefStore::open_in_memory() {
    Attempt attempt = attempt_open({});
    // Only running out of memory stops a memory database from opening.
    if (!attempt.state) {
        throw std::runtime_error("prefs: cannot open a store in memory: " + attempt.problem.reason);
    }
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(attempt.state)));
}

}  // namespace engine
