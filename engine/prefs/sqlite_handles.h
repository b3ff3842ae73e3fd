#pragma once
// Internal to engine/prefs: owning handles for a SQLite connection and its prepared statements.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine::prefs_detail {

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// The outcome of one SQLite call, with the connection's own message when it has one.
struct SqlStatus {
    int code = SQLITE_OK;
    std::string message;
    bool ok() const { return code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW; }
};

inline SqlStatus status_of(sqlite3* db, int code) {
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return {code, {}};
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {code, message};
}

inline SqlStatus prepare(sqlite3* db, std::string_view sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return status_of(db, code);
}

// Runs a statement that returns no rows we need, then resets it for the next use.
inline SqlStatus run(sqlite3* db, sqlite3_stmt* statement) {
    int code = sqlite3_step(statement);
    while (code == SQLITE_ROW) code = sqlite3_step(statement);
    SqlStatus status = status_of(db, code);
    sqlite3_reset(statement);
    return status;
}

inline SqlStatus exec(sqlite3* db, const char* sql) {
    return status_of(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

}  // namespace engine::prefs_detail
