/*
 * Opens bundles held in memory and checks that good ones can be read and damaged or hostile ones
 * are refused with a single clear line. Good archives come from the real writer; bad ones are put
 * together by hand, so that headers can claim things their data does not bear out. The table of
 * bad archives is used twice: once per entry for the exact refusal, and once as input for the fuzz
 * entry point. Some faults show when the archive is opened and others when an entry is read, so
 * the shared helper does both.
 */
#include "engine/bundle/bundle_archive.h"

#include "engine/bundle/bundle_limits.h"
#include "fuzz/bundle_readers.h"
#include "tests/engine/bundle/raw_zip.h"
#include "tools/bundle_builder/bundle_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using engine::bundle::BundleArchive;
using test::bytes_of;
using test::deflated;
using test::make_zip;
using test::RawEntry;
using test::stored;

// The names include spaces and brackets, which must survive the round trip, and the 5000 equal
// bytes give deflate something to shrink.
std::vector<std::uint8_t> good_bundle() {
    auto written = tools::write_bundle({{"scenes/1.json", bytes_of("{\"level\": 1}")},
                                        {"scenes/Scene 0 (Day City I).json", bytes_of("{}")},
                                        {"sprites/x.json", std::vector<std::uint8_t>(5000, 'x')}});
    EXPECT_TRUE(written.ok) << written.error;
    return written.bytes;
}

// Opens and reads every entry; the first error is the answer.
std::string open_and_read_all(std::vector<std::uint8_t> bytes) {
    auto opened = BundleArchive::open(std::move(bytes), "bundle 'gameplay'");
    if (!opened) return opened.error;
    for (const auto& entry : opened.archive->entries())
        if (auto read = opened.archive->read(entry.name); !read) return read.error;
    // An empty string means that opening and all reads succeeded.
    return {};
}

TEST(BundleArchive, ListsAndReadsEntriesOfAWrittenBundle) {
    auto opened = BundleArchive::open(good_bundle(), "bundle 'gameplay'");
    ASSERT_TRUE(opened) << opened.error;
    const auto& entries = opened.archive->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "scenes/1.json");  // written sorted
    EXPECT_EQ(entries[1].name, "scenes/Scene 0 (Day City I).json");
    EXPECT_TRUE(opened.archive->contains("sprites/x.json"));
    auto read = opened.archive->read("scenes/1.json");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "{\"level\": 1}");
    EXPECT_EQ(opened.archive->read("sprites/x.json").bytes, std::vector<std::uint8_t>(5000, 'x'));
    auto missing = opened.archive->read("scenes/2.json");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, "bundle 'gameplay': entry 'scenes/2.json' is not in the bundle");
}

TEST(BundleArchive, ReadsEntriesWrittenByHand) {
    const auto content = bytes_of("hello, hello, hello, hello");
    // The same content goes in once stored and once deflated, so both methods are read without the
    // bundle writer being involved.
    EXPECT_EQ(open_and_read_all(make_zip({stored("a.txt", content), deflated("b/c.txt", content)})), "");
}

// The archive is made by a function, so the table stays small and each archive is built when its
// test runs. An empty error_part accepts any message, for damage whose first symptom is not fixed.
struct Hostile {
    std::string name;
    std::function<std::vector<std::uint8_t>()> make;
    std::string error_part;
};

// Changes the entry after its data has been prepared, so the header can disagree with the
// contents: a stored entry of 1000 bytes can be made to declare 10.
std::vector<std::uint8_t> with(std::function<void(RawEntry&)> change, RawEntry entry) {
    change(entry);
    return make_zip({entry});
}

std::vector<Hostile> hostile_archives() {
    // A run of one letter deflates to very few bytes. That lets "ratio_bomb" declare 50 MiB, far
    // beyond what deflate's limit of about 1032 to 1 could yield from them, while staying below
    // the size that "entry_over_limit" uses.
    const auto text = bytes_of(std::string(1000, 'q'));
    const auto mib = std::size_t{1} << 20;
    // The outer lambdas copy what they use, because they run after this function has returned. The
    // "nul" name is given with its length, 11, or it would end at the NUL. An entry count of
    // 0xffff is the zip format's mark for zip64, and "count_lies" announces 3 entries where there
    // are 2.
    return {
        {"garbage", [] { return bytes_of("this is not a zip archive, only some text"); }, "no zip end record"},
        {"empty", [] { return std::vector<std::uint8_t>{}; }, "is empty"},
        {"cut_short", [] { auto b = good_bundle(); b.resize(b.size() - 30); return b; }, "end record"},
        {"cut_in_data", [] { auto b = good_bundle(); b.erase(b.begin() + 40, b.begin() + 60); return b; }, ""},
        {"parent", [=] { return make_zip({stored("../evil.json", text)}); }, "contains '..'"},
        {"inner_parent", [=] { return make_zip({stored("scenes/../../evil", text)}); }, "contains '..'"},
        {"absolute", [=] { return make_zip({stored("/etc/passwd", text)}); }, "absolute path"},
        {"backslash", [=] { return make_zip({stored("scenes\\1.json", text)}); }, "backslash"},
        {"nul", [=] { return make_zip({stored(std::string("a.json\0.exe", 11), text)}); }, "NUL"},
        {"control", [=] { return make_zip({stored("a\nb", text)}); }, "control character"},
        {"empty_part", [=] { return make_zip({stored("a//b", text)}); }, "empty path part"},
        {"folder_entry", [=] { return make_zip({stored("scenes/", {})}); }, "empty path part"},
        {"dot_part", [=] { return make_zip({stored("./a", text)}); }, "'.'"},
        {"long_name", [=] { return make_zip({stored(std::string(300, 'n'), text)}); }, "longer than"},
        {"duplicate", [=] { return make_zip({stored("a.json", text), deflated("a.json", text)}); }, "appears twice"},
        {"too_many",
         [=] {
             std::vector<RawEntry> many;
             // The <= makes one entry more than the limit, the smallest count that has to be
             // refused.
             for (std::size_t i = 0; i <= engine::bundle::max_entries; ++i) many.push_back(stored(std::to_string(i), {}));
             return make_zip(many);
         },
         "entries, over the limit"},
        {"zip64", [=] { return make_zip({stored("a", text)}, 0xffff); }, "zip64"},
        {"count_lies", [=] { return make_zip({stored("a", text), stored("b", text)}, 3); }, "directory"},
        {"unknown_method", [=] { return with([](RawEntry& e) { e.method = 12; }, stored("a", text)); },
         "compression method 12"},
        {"stored_size_lies", [=] { return with([](RawEntry& e) { e.declared_size = 10; }, stored("a", text)); },
         "is stored but declares"},
        {"entry_over_limit",
         [=] { return with([&](RawEntry& e) { e.declared_size = 65 * mib; }, deflated("a", text)); }, "over the limit"},
        {"ratio_bomb", [=] { return with([&](RawEntry& e) { e.declared_size = 50 * mib; }, deflated("a", text)); },
         "more than deflate can produce"},
        {"total_over_limit",
         [=] {
             // Five entries of 60 MiB declare 300 MiB together. None is refused for its own size,
             // so the limit on the sum has to catch them. Method 8 is deflate.
             std::vector<RawEntry> big;
             for (int i = 0; i < 5; ++i)
                 big.push_back(RawEntry{"e" + std::to_string(i), std::vector<std::uint8_t>(58000, 0x55), 8,
                                        static_cast<std::uint32_t>(60 * mib), 0});
             return make_zip(big);
         },
         "bytes in all"},
        {"declared_smaller",
         [=] { return with([](RawEntry& e) { e.declared_size = 500; }, deflated("a", text)); }, "entry 'a'"},
        {"declared_larger",
         [=] { return with([](RawEntry& e) { e.declared_size = 2000; }, deflated("a", text)); }, "entry 'a'"},
        {"bad_crc", [=] { return with([](RawEntry& e) { e.crc ^= 1; }, deflated("a", text)); }, "entry 'a'"},
        {"bad_deflate", [=] { return with([](RawEntry& e) { e.data.assign(e.data.size(), 0xff); }, deflated("a", text)); },
         "entry 'a'"},
        {"inflates_past_its_size",
         [=] {
             // The data really inflates to 10 MiB of zeros while the header promises 1000 bytes,
             // so the fault appears when the entry is read.
             RawEntry bomb = deflated("bomb", std::vector<std::uint8_t>(10 * mib, 0));
             bomb.declared_size = 1000;
             return make_zip({bomb});
         },
         "entry 'bomb'"},
    };
}

class HostileArchive : public ::testing::TestWithParam<Hostile> {};

// rfind with position 0 matches at the very start, so the line must begin with the bundle's label.
// The search for a newline keeps the report to one log line.
TEST_P(HostileArchive, IsRefusedWithOneLine) {
    const std::string error = open_and_read_all(GetParam().make());
    ASSERT_FALSE(error.empty()) << "accepted";
    EXPECT_EQ(error.rfind("bundle 'gameplay': ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().error_part), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The name becomes part of the test's name, so table names must be unique and use just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, HostileArchive, ::testing::ValuesIn(hostile_archives()),
                         [](const auto& param_info) { return param_info.param.name; });

// The directory is sound; the entry's own (local) header names another file, which only libzip's
// check of the whole archive sees.
std::vector<std::uint8_t> local_header_lies() {
    auto bytes = make_zip({stored("a.json", bytes_of("{}"))});
    // A local header has 30 fixed bytes before the name, and the first one starts at offset 0. The
    // entry is thus "b.json" in its own header and still "a.json" in the directory.
    bytes[30] = 'b';  // the first byte of the local header's name
    return bytes;
}

TEST(BundleArchive, ChecksTheWholeArchiveAtOpenOrAtTheFirstRead) {
    auto at_open = BundleArchive::open(local_header_lies(), "bundle 'gameplay'");
    ASSERT_FALSE(at_open);
    EXPECT_EQ(at_open.error.rfind("bundle 'gameplay': is not a valid zip archive (", 0), 0u) << at_open.error;

    // With the check put off, opening looks at the directory alone, which is consistent, so the
    // entry is listed as if nothing were wrong.
    auto deferred = BundleArchive::open(local_header_lies(), "bundle 'gameplay'", engine::bundle::ZipCheck::at_first_read);
    ASSERT_TRUE(deferred) << deferred.error;
    EXPECT_TRUE(deferred.archive->contains("a.json"));
    // The second attempt shows that a failed check is not forgotten: reading again must give the
    // same error, word for word the one a full check gives at open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto read = deferred.archive->read("a.json");
        EXPECT_FALSE(read);
        EXPECT_EQ(read.error, at_open.error);
    }
    // What the directory check refuses is still refused at open.
    auto bad_name = BundleArchive::open(make_zip({stored("../a", bytes_of("{}"))}), "bundle 'gameplay'",
                                        engine::bundle::ZipCheck::at_first_read);
    EXPECT_FALSE(bad_name);

    // The postponed check must also let a sound archive through and hand out its contents.
    auto good = BundleArchive::open(good_bundle(), "bundle 'gameplay'", engine::bundle::ZipCheck::at_first_read);
    ASSERT_TRUE(good) << good.error;
    auto read = good.archive->read("scenes/1.json");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "{\"level\": 1}");
}

TEST(BundleArchive, FuzzEntryAcceptsTheTableAndRandomDamage) {
    // The fuzz entry returns 0 for whatever it is given, refused or read, so a crash is what this
    // loop would reveal; the messages are checked above.
    for (const Hostile& h : hostile_archives()) {
        const auto bytes = h.make();
        EXPECT_EQ(fuzz_bundle_one(bytes.data(), bytes.size()), 0) << h.name;
    }
    // Flipped bytes anywhere in a good bundle: refused or read, never a crash.
    const auto good = good_bundle();
    // The fixed seed gives the same 300 damaged bundles on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        auto damaged = good;
        // The mask lies between 1 and 255 and is never 0, so each flip really changes the byte it
        // hits.
        for (int flips = 0; flips < 3; ++flips)
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        EXPECT_EQ(fuzz_bundle_one(damaged.data(), damaged.size()), 0);
    }
}

}  // namespace
