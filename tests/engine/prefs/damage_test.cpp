/*
 * Feeds PrefStore::open files that it cannot use as a store, and some that it can, then checks
 * what is left on disk and in the log. Tests build the file in a TempDir from raw bytes, plain
 * SQLite or a real store that is closed again, and then open it through PrefStore. A rejected file
 * is expected under a stamped name with its bytes unchanged, while a new empty store takes over
 * the old path. A file locked by another store comes back as an error and stays in place. Choosing
 * the name and moving the file are also tested directly through prefs_detail.
 */
#include "engine/prefs/pref_store.h"
#include "engine/prefs/set_aside.h"

#include "tests/engine/prefs/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <regex>
#include <string>

namespace engine {
namespace {

using prefs_test::LogCapture;
using prefs_test::read_bytes;
using prefs_test::TempDir;
using prefs_test::write_bytes;

// Runs SQL on a file with a plain SQLite connection, as another program would.
void run_sql(const std::filesystem::path& file, const std::string& sql) {
    // A failed ASSERT returns from this helper only, so the calling test carries on and must check
    // the file for itself.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // SQLite leaves message null on success, and streaming a null char pointer is avoided by the
    // fallback to an empty text.
    EXPECT_EQ(code, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

// The store closes when opened goes out of scope, so on return the file can be edited or opened
// again without meeting its lock.
void make_store(const std::filesystem::path& file, const std::function<void(PrefStore&)>& fill) {
    auto opened = PrefStore::open(file);
    ASSERT_TRUE(opened) << opened.error;
    fill(*opened.store);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The name becomes the last part of the test's name, so it must be unique and made of letters and
// digits. The make function must leave a non-empty file at the path it is given.
struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
};

class DamagedFile : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideAndAnEmptyStoreOpensInItsPlace) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    GetParam().make(file);
    // Read before open, because afterwards this path holds the new store.
    const std::string original = read_bytes(file);
    // An empty file counts as a valid empty store, so a case that wrote nothing has to stop here.
    ASSERT_FALSE(original.empty());

    LogCapture log;
    auto opened = PrefStore::open(file);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.store->entries().empty());

    const std::filesystem::path aside = opened.set_aside;
    EXPECT_EQ(aside.parent_path(), dir.path());
    // regex_match must cover the whole name, so a numbered ending such as "-2" would fail; in a
    // fresh folder the plain stamped name is free.
    EXPECT_TRUE(
        std::regex_match(aside.filename().string(), std::regex(R"(prefs\.sqlite\.damaged-\d{8}-\d{6})")))
        << aside;
    EXPECT_EQ(read_bytes(aside), original) << "the damaged file is kept exactly as it was";

    const auto errors = log.errors();
    // One line has to carry both paths, so that a reader of the log can find the file that was
    // moved.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(contains(errors[0], file.string())) << errors[0];
    EXPECT_TRUE(contains(errors[0], aside.string())) << errors[0];

    // The new store is a working store.
    opened.store->set_int("CoinsGame", 200);
    // Closing releases the lock. The second open then shows that the value reached the disk and
    // that the new file is not itself taken for damage.
    opened.store.reset();
    auto reopened = PrefStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_TRUE(reopened.set_aside.empty());
    EXPECT_EQ(reopened.store->get_int("CoinsGame", 0), 200);
    EXPECT_EQ(read_bytes(aside), original);
}

const DamageCase damage_cases[] = {
    {"GarbageBytes",
     [](const std::filesystem::path& file) {
         std::string bytes(3000, '\0');
         // The pattern is the same on every run and starts with the bytes 13, 151 and 38, so it
         // cannot be mistaken for SQLite's header text.
         for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
         write_bytes(file, bytes);
     }},
    {"TextFile",
     [](const std::filesystem::path& file) { write_bytes(file, "CoinsGame=200\nLevelsUnlocked=4\n"); }},
    {"AnotherProgramsDatabase",
     [](const std::filesystem::path& file) {
         // This is a sound SQLite file, so it can be turned down only for the tables it holds.
         run_sql(file,
                 "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 3);");
     }},
    {"PrefsTableWithOtherColumns",
     [](const std::filesystem::path& file) {
         // The table has the right name but two columns, where the store's own prefs table takes
         // three values per row.
         run_sql(file,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES('a', 'b');");
     }},
    {"StoreWithAnExtraTable",
     [](const std::filesystem::path& file) {
         // The prefs table is genuine here; one table too many is enough for the file to be set
         // aside.
         make_store(file, [](PrefStore& prefs) { prefs.set_int("CoinsGame", 5); });
         run_sql(file, "CREATE TABLE extra(x);");
     }},
    {"StoreWithAnOverwrittenPage",
     [](const std::filesystem::path& file) {
         make_store(file, [](PrefStore& prefs) {
             // 300 values of 100 characters come to 30000 bytes before any overhead, which spreads
             // the table over several pages.
             for (int i = 0; i < 300; ++i) {
                 prefs.set_string("key " + std::to_string(i), std::string(100, 'v'));
             }
         });
         std::string bytes = read_bytes(file);
         ASSERT_GT(bytes.size(), 3u * 4096u);
         // Bytes 4096 to 8191 are the second page when pages are 4096 bytes. The header in the
         // first page stays intact, so the file still looks like a database until its content is
         // read.
         std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\x5a');
         write_bytes(file, bytes);
     }},
};

INSTANTIATE_TEST_SUITE_P(PrefStoreOpen, DamagedFile, testing::ValuesIn(damage_cases),
                         [](const testing::TestParamInfo<DamageCase>& param) { return param.param.name; });

TEST(PrefStoreOpen, MovesTheWalAndShmFilesWithTheDamagedFile) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    write_bytes(file, "not a database at all, but longer than nothing");
    // SQLite finds these two by name next to the main file, so leaving them behind would pair them
    // with the new store.
    write_bytes(dir / "prefs.sqlite-wal", "wal bytes");
    write_bytes(dir / "prefs.sqlite-shm", "shm bytes");

    auto opened = PrefStore::open(file);
    ASSERT_TRUE(opened) << opened.error;
    const std::string aside = opened.set_aside.string();
    EXPECT_EQ(read_bytes(aside + "-wal"), "wal bytes");
    EXPECT_EQ(read_bytes(aside + "-shm"), "shm bytes");
    // An open store may have its own -wal and -shm files, so it is closed before the folder is
    // listed.
    opened.store.reset();
    const std::string name = opened.set_aside.filename().string();
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"prefs.sqlite", name, name + "-shm", name + "-wal"}));
}

TEST(PrefStoreOpen, ADamagedFilesWalGoesAsideUntouched) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    // Another program's database whose last change still sits in its WAL.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE scores(points);", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // By default the last connection to close folds the WAL into the main file and deletes it,
    // which would leave nothing to test.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    const std::string main_bytes = read_bytes(file);
    const std::string wal_bytes = read_bytes(dir / "prefs.sqlite-wal");
    ASSERT_FALSE(wal_bytes.empty());

    auto opened = PrefStore::open(file);
    ASSERT_TRUE(opened) << opened.error;
    ASSERT_FALSE(opened.set_aside.empty());
    // Both files must match byte for byte, so open may not checkpoint the WAL while it is still
    // judging the database.
    EXPECT_EQ(read_bytes(opened.set_aside), main_bytes);
    EXPECT_EQ(read_bytes(opened.set_aside.string() + "-wal"), wal_bytes);
}

TEST(PrefStoreOpen, DamageTwiceKeepsBothDamagedFiles) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    write_bytes(file, "first damaged file");
    auto first = PrefStore::open(file);
    ASSERT_TRUE(first) << first.error;
    // The new store has to let go of the path before the second damaged file is written over it.
    first.store.reset();
    write_bytes(file, "second damaged file");
    auto second = PrefStore::open(file);
    ASSERT_TRUE(second) << second.error;

    // Both opens usually fall within the same second and so ask for the same stamp; the second
    // must still get a name of its own.
    EXPECT_NE(first.set_aside, second.set_aside);
    EXPECT_EQ(read_bytes(first.set_aside), "first damaged file");
    EXPECT_EQ(read_bytes(second.set_aside), "second damaged file");
}

TEST(PrefStoreSetAside, NamesNeverCollideWithWhatIsThere) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    // One fixed time is used for all the calls, so they compete for the same stamped name.
    const std::time_t when = std::time(nullptr);
    const std::filesystem::path first = prefs_detail::aside_name(file, when);
    EXPECT_TRUE(
        std::regex_match(first.filename().string(), std::regex(R"(prefs\.sqlite\.damaged-\d{8}-\d{6})")))
        << first;

    write_bytes(first, "older damage");
    EXPECT_EQ(prefs_detail::aside_name(file, when).string(), first.string() + "-2");
    // Only "-2-wal" exists, not "-2" itself. Taking "-2" would let a moved WAL land on that file,
    // so the next free name is "-3".
    write_bytes(first.string() + "-2-wal", "a companion alone also takes the name");
    EXPECT_EQ(prefs_detail::aside_name(file, when).string(), first.string() + "-3");

    write_bytes(file, "new damage");
    const prefs_detail::SetAside moved = prefs_detail::set_aside(file, when);
    ASSERT_TRUE(moved.error.empty()) << moved.error;
    EXPECT_EQ(moved.path.string(), first.string() + "-3");
    EXPECT_EQ(read_bytes(moved.path), "new damage");
    EXPECT_EQ(read_bytes(first), "older damage");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PrefStoreSetAside, AMissingFileIsAnErrorNamingIt) {
    TempDir dir;
    const prefs_detail::SetAside moved = prefs_detail::set_aside(dir / "absent.sqlite", std::time(nullptr));
    // Failure is reported through error with path left empty, so callers can test either one.
    EXPECT_TRUE(moved.path.empty());
    EXPECT_TRUE(contains(moved.error, (dir / "absent.sqlite").string())) << moved.error;
}

TEST(PrefStoreOpen, AnEmptyFileIsAnEmptyStore) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    // SQLite treats a file of zero bytes as a new database, so nothing is lost by using it where
    // it is.
    write_bytes(file, "");
    LogCapture log;
    auto opened = PrefStore::open(file);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.set_aside.empty());
    EXPECT_TRUE(log.errors().empty());
    opened.store->set_int("Screenshot", 2);
    EXPECT_EQ(opened.store->pending_count(), 0u);
}

TEST(PrefStoreOpen, AFileLockedByAnotherOpenStoreIsAnErrorNotDamage) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    auto holder = PrefStore::open(file);
    ASSERT_TRUE(holder) << holder.error;
    holder.store->set_int("CoinsGame", 10);

    LogCapture log;
    // The holder has no write in progress, yet its lock lasts as long as it is open, so this open
    // fails.
    auto second = PrefStore::open(file);
    EXPECT_FALSE(second);
    EXPECT_TRUE(contains(second.error, file.string())) << second.error;
    EXPECT_TRUE(contains(second.error, "locked")) << second.error;
    // Taking a lock for damage would move a live file away from the store that is using it.
    EXPECT_TRUE(second.set_aside.empty());
    EXPECT_TRUE(log.errors().empty());

    // The holder is unaffected and its file was left where it was.
    holder.store->set_int("CoinsGame", 20);
    EXPECT_EQ(holder.store->pending_count(), 0u);
    holder.store.reset();
    auto reopened = PrefStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.store->get_int("CoinsGame", 0), 20);
    for (const std::string& name : dir.listing()) EXPECT_FALSE(contains(name, "damaged")) << name;
}

TEST(PrefStoreOpen, AReadOnlyFileIsMovedAside) {
    // Root can write to the file whatever its mode, so the condition under test would not arise.
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    make_store(file, [](PrefStore& prefs) { prefs.set_int("CoinsGame", 5); });
    // Renaming needs write permission on the folder, not on the file, which is why the file can
    // still be moved.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    auto opened = PrefStore::open(file);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_FALSE(opened.set_aside.empty());
    opened.store->set_int("CoinsGame", 6);
    EXPECT_EQ(opened.store->pending_count(), 0u);
}

TEST(PrefStoreOpen, RowsThatAreNotPreferencesAreIgnoredAndLogged) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    make_store(file, [](PrefStore& prefs) { prefs.set_int("CoinsGame", 5); });
    // The first row has a type number the store does not know; the second is marked as an int but
    // holds text.
    run_sql(
        file,
        "INSERT INTO prefs VALUES('unknown type', 7, 1); INSERT INTO prefs VALUES('text as int', 0, 'x');");

    LogCapture log;
    {
        auto opened = PrefStore::open(file);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_TRUE(opened.set_aside.empty());
        EXPECT_EQ(opened.store->get_int("CoinsGame", 0), 5);
        EXPECT_FALSE(opened.store->has_key("unknown type"));
        EXPECT_EQ(opened.store->get_int("text as int", -1), -1);
        // Taken after the reads above, so a count of two also shows that reading an ignored row
        // adds no further line.
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 2u);
        // The two lines are joined because the order in which the rows are reported does not
        // matter.
        EXPECT_TRUE(contains(errors[0] + errors[1], "\"unknown type\""));
        EXPECT_TRUE(contains(errors[0] + errors[1], "\"text as int\""));
        opened.store->set_int("text as int", 3);
    }
    log.lines.clear();
    auto reopened = PrefStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.store->get_int("text as int", -1), 3);
    // The rewritten row loads normally now, while the unknown one was skipped but never deleted,
    // so it is reported at each open.
    EXPECT_EQ(log.errors().size(), 1u) << "only the row still unknown";
}

TEST(PrefStoreOpen, PathProblemsAreErrorsNamingThePath) {
    TempDir dir;
    write_bytes(dir / "a file", "x");
    // A regular file stands where the parent folder should be, so the folder cannot be created.
    const auto inside_a_file = dir / "a file" / "prefs.sqlite";
    auto opened = PrefStore::open(inside_a_file);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(contains(opened.error, inside_a_file.string())) << opened.error;
    EXPECT_EQ(read_bytes(dir / "a file"), "x");

    auto unnamed = PrefStore::open({});
    EXPECT_FALSE(unnamed);
    EXPECT_FALSE(unnamed.error.empty());
}

}  // namespace
}  // namespace engine
