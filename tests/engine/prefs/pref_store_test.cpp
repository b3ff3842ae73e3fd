/*
 * Checks what callers of PrefStore can rely on: typed reads with a default, writes that are
 * visible at once, keys compared byte for byte, and values that outlast the store. Tests that need
 * no disk use a store in memory; the others write a file in a TempDir, let the store close at the
 * end of a scope, and open the file again. A value of another type reads as absent and is logged
 * once until it is rewritten. A batch delays saving, which pending_count shows, but not what reads
 * return.
 */
#include "engine/prefs/pref_store.h"

#include "tests/engine/prefs/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace engine {
namespace {

using prefs_test::LogCapture;
using prefs_test::TempDir;

TEST(PrefStoreReads, AbsentKeysGiveTheCallersDefault) {
    const auto prefs = PrefStore::open_in_memory();
    EXPECT_EQ(prefs->get_int("CoinsGame", 0), 0);
    EXPECT_EQ(prefs->get_int("LevelsUnlocked", 1), 1);
    EXPECT_EQ(prefs->get_float("3 race_Time", 30.0f), 30.0f);
    EXPECT_EQ(prefs->get_string("carSaved", "0"), "0");
    // Asking with both defaults shows that the answer is the caller's value and not a fixed one.
    EXPECT_TRUE(prefs->get_bool("isShowRateUs", true));
    EXPECT_FALSE(prefs->get_bool("isShowRateUs", false));
    EXPECT_FALSE(prefs->has_key("CoinsGame"));
    EXPECT_TRUE(prefs->entries().empty());
    // A store in memory has no path to give.
    EXPECT_TRUE(prefs->file().empty());
}

TEST(PrefStoreReads, AWriteIsSeenByTheNextRead) {
    const auto prefs = PrefStore::open_in_memory();
    prefs->set_int("CoinsGame", 200);
    EXPECT_EQ(prefs->get_int("CoinsGame", 0), 200);
    prefs->set_int("CoinsGame", -150);
    EXPECT_EQ(prefs->get_int("CoinsGame", 0), -150);
    // Outside a batch each write is saved before the call returns, so nothing is left waiting.
    EXPECT_EQ(prefs->pending_count(), 0u);
}

TEST(PrefStoreTypes, AKeyReadWithAnotherTypeGivesTheDefault) {
    const auto prefs = PrefStore::open_in_memory();
    prefs->set_int("i", 7);
    prefs->set_float("f", 2.5f);
    // The text looks like a number on purpose: reading it as an int gives the default, not 12.
    prefs->set_string("s", "12");
    EXPECT_EQ(prefs->get_float("i", -1.0f), -1.0f);
    EXPECT_EQ(prefs->get_string("i", "d"), "d");
    EXPECT_EQ(prefs->get_int("f", -1), -1);
    EXPECT_EQ(prefs->get_string("f", "d"), "d");
    EXPECT_EQ(prefs->get_int("s", -1), -1);
    EXPECT_EQ(prefs->get_float("s", -1.0f), -1.0f);
    // A mismatch hides the value only from reads of other types; the key itself is still there.
    EXPECT_TRUE(prefs->has_key("s"));
}

// A value of the wrong type (a damaged or hand-edited store) is not passed over in silence: one
// error line names the key and both types, however often it is read, until it is rewritten.
TEST(PrefStoreTypes, AKeyReadWithAnotherTypeIsReportedOnce) {
    const auto prefs = PrefStore::open_in_memory();
    prefs->set_string("LevelsUnlocked", "3");
    // Capturing begins after the write, so only the reads can add lines.
    LogCapture log;
    EXPECT_EQ(prefs->get_int("LevelsUnlocked", 1), 1);
    EXPECT_EQ(prefs->get_int("LevelsUnlocked", 1), 1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"LevelsUnlocked\""), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("stored as string but read as int"), std::string::npos) << log.errors()[0];
    // Rewriting clears the record of the earlier report, so the float read below is logged as a
    // new mismatch.
    prefs->set_int("LevelsUnlocked", 2);
    EXPECT_EQ(prefs->get_int("LevelsUnlocked", 1), 2);
    EXPECT_EQ(prefs->get_float("LevelsUnlocked", 0.0f), 0.0f);
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_NE(log.errors()[1].find("stored as int but read as float"), std::string::npos) << log.errors()[1];
    EXPECT_EQ(prefs->get_int("absent", 4), 4);  // an absent key is no fault
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST(PrefStoreTypes, RewritingWithAnotherTypeReplacesTheValueAndItsType) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    {
        auto opened = PrefStore::open(file);
        ASSERT_TRUE(opened) << opened.error;
        opened.store->set_int("k", 5);
        opened.store->set_string("k", "five");
        EXPECT_EQ(opened.store->get_int("k", -1), -1);
        EXPECT_EQ(opened.store->get_string("k", ""), "five");
        opened.store->set_float("k", 5.5f);
        // The empty text is the caller's default here, since the key now holds a float.
        EXPECT_EQ(opened.store->get_string("k", ""), "");
    }
    auto reopened = PrefStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    const auto entries = reopened.store->entries();
    // Three writes to one key must leave one row in the file, with the last type and value.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "k");
    EXPECT_EQ(entries[0].type, PrefType::Float);
    // 5.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(reopened.store->get_float("k", 0.0f), 5.5f);
    EXPECT_EQ(reopened.store->get_int("k", -1), -1);
}

// Only a stored 1 is true. 2 and -1 read as false, unlike the usual C++ conversion from int to
// bool.
TEST(PrefStoreBooleans, FollowTheIntConvention) {
    const auto prefs = PrefStore::open_in_memory();
    struct Case {
        int stored;
        bool expected;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        prefs->set_int("isShowRateUs", c.stored);
        // Each value is read with both defaults, so a result that merely echoed the default would
        // fail one of the two.
        EXPECT_EQ(prefs->get_bool("isShowRateUs", true), c.expected) << "stored " << c.stored;
        EXPECT_EQ(prefs->get_bool("isShowRateUs", false), c.expected) << "stored " << c.stored;
    }
    prefs->set_float("floaty", 1.0f);
    EXPECT_TRUE(prefs->get_bool("floaty", true)) << "a key of another type counts as absent";
    EXPECT_FALSE(prefs->get_bool("floaty", false));

    prefs->set_bool("isShowRateUs", true);
    EXPECT_EQ(prefs->get_int("isShowRateUs", -1), 1);
    prefs->set_bool("isShowRateUs", false);
    EXPECT_EQ(prefs->get_int("isShowRateUs", -1), 0);
    EXPECT_TRUE(prefs->has_key("isShowRateUs"));
}

// Case, spaces and trailing underscores all count, so no key is trimmed or folded before it is
// compared.
TEST(PrefStoreKeys, AreExactByteStrings) {
    const auto prefs = PrefStore::open_in_memory();
    prefs->set_float("3 race_Time", 28.5f);
    prefs->set_int("Tutorial_", 1);
    prefs->set_int("Tutorial", 2);
    prefs->set_int("tutorial_", 3);
    prefs->set_int(" Tutorial_", 4);
    EXPECT_EQ(prefs->get_float("3 race_Time", 0.0f), 28.5f);
    EXPECT_EQ(prefs->get_float("3race_Time", 0.0f), 0.0f);
    EXPECT_EQ(prefs->get_float("3 race_time", 0.0f), 0.0f);
    EXPECT_EQ(prefs->get_int("Tutorial_", 0), 1);
    EXPECT_EQ(prefs->get_int("Tutorial", 0), 2);
    EXPECT_EQ(prefs->get_int("tutorial_", 0), 3);
    EXPECT_EQ(prefs->get_int(" Tutorial_", 0), 4);
    EXPECT_EQ(prefs->get_int("Tutorial__", 0), 0);

    std::vector<std::string> keys;
    for (const PrefEntry& entry : prefs->entries()) keys.push_back(entry.key);
    // The entries come in byte order, not in the order written: space sorts before '3', then 'T',
    // then 't', and "Tutorial" comes before "Tutorial_" because it is a prefix of it.
    EXPECT_EQ(keys,
              (std::vector<std::string>{" Tutorial_", "3 race_Time", "Tutorial", "Tutorial_", "tutorial_"}));
}

TEST(PrefStoreFile, ValuesSurviveCloseAndReopen) {
    TempDir dir;
    const auto file = dir / "saves" / "prefs.sqlite";  // the folder does not exist yet
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length. Built from a plain char pointer, the string
    // would stop after "zero" and the bytes behind it would go untested.
    const std::string odd_text = "zero\0byte, \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a, trailing "s;
    {
        auto opened = PrefStore::open(file);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.store->file(), file);
        EXPECT_TRUE(opened.set_aside.empty());
        PrefStore& prefs = *opened.store;
        prefs.set_int("CoinsGame", 400);
        // The two ends of the int range would show any narrowing or loss of sign on the way to
        // disk.
        prefs.set_int("max", INT_MAX);
        prefs.set_int("min", INT_MIN);
        prefs.set_float("3 race_Time", 28.5f);
        prefs.set_float("tenth", 0.1f);
        prefs.set_string("carSaved", "037");
        prefs.set_string("odd", odd_text);
        prefs.set_string("empty", "");
        prefs.set_bool("isShowRateUs", false);
        prefs.set_int("Tutorial_", 1);
        EXPECT_EQ(prefs.pending_count(), 0u);
    }
    // The first store has closed by now, so these values can come only from the file.
    auto reopened = PrefStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    const PrefStore& prefs = *reopened.store;
    EXPECT_EQ(prefs.get_int("CoinsGame", 0), 400);
    EXPECT_EQ(prefs.get_int("max", 0), INT_MAX);
    EXPECT_EQ(prefs.get_int("min", 0), INT_MIN);
    EXPECT_EQ(prefs.get_float("3 race_Time", 0.0f), 28.5f);
    // 0.1 has no exact binary form, so equality holds only if the very same float comes back,
    // without rounding through text.
    EXPECT_EQ(prefs.get_float("tenth", 0.0f), 0.1f);
    // The leading zero survives because the value stays text.
    EXPECT_EQ(prefs.get_string("carSaved", "0"), "037");
    EXPECT_EQ(prefs.get_string("odd", ""), odd_text);
    EXPECT_TRUE(prefs.has_key("empty"));
    // A stored empty string is a value, so the default must not replace it.
    EXPECT_EQ(prefs.get_string("empty", "default"), "");
    EXPECT_FALSE(prefs.get_bool("isShowRateUs", true));
    EXPECT_EQ(prefs.get_int("Tutorial_", 0), 1);
    // Ten keys were written, and the reads of this store must not have added any.
    EXPECT_EQ(prefs.entries().size(), 10u);
}

TEST(PrefStoreFile, ClosingLeavesOnlyTheDatabaseFile) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    {
        // The inner scope ends the store's life before the folder is listed.
        auto opened = PrefStore::open(file);
        ASSERT_TRUE(opened) << opened.error;
        opened.store->set_int("CoinsGame", 1);
    }
    // The WAL is folded into the file on close, so copying the one file keeps the progress.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"prefs.sqlite"});
}

TEST(PrefStoreFile, ABatchIsSavedWhenItsOutermostScopeCloses) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    {
        auto opened = PrefStore::open(file);
        ASSERT_TRUE(opened) << opened.error;
        PrefStore& prefs = *opened.store;
        prefs.set_int("CoinsGame", 800);
        {
            // From here writes gather in memory until this object is destroyed; the 800 above is
            // already saved.
            PrefStore::Batch purchase(prefs);
            prefs.set_int("CoinsGame", 300);
            {
                PrefStore::Batch inner(prefs);
                prefs.set_string("carSaved", "06");
            }
            // The two waiting keys are CoinsGame and carSaved. Saving at the inner scope's end
            // would split the purchase, so that a crash could keep one change without the other.
            EXPECT_EQ(prefs.pending_count(), 2u) << "an inner batch saves nothing on its own";
            EXPECT_EQ(prefs.get_int("CoinsGame", 0), 300) << "reads see a batch's writes at once";
            EXPECT_EQ(prefs.get_string("carSaved", "0"), "06");
        }
        // Closing the outer scope saves both changes, while the store itself is still open.
        EXPECT_EQ(prefs.pending_count(), 0u);
    }
    auto reopened = PrefStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.store->get_int("CoinsGame", 0), 300);
    EXPECT_EQ(reopened.store->get_string("carSaved", "0"), "06");
}

}  // namespace
}  // namespace engine
