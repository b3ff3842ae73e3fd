// The painted atlas kept on disk: read back only when it is a sound copy of the atlas its
// sprites paint, ignored and rewritten otherwise.

#include "engine/sprites/atlas_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace engine {
namespace {

// Checks that an atlas kept on disk gives back just what painting gives, and that a damaged file,
// or one made for other sprites, leads to painting again. The fixture gives the running test a
// folder of its own; cached() goes through a start against it and file() finds what that start
// left, so a test can age or spoil it before the next start. Pixels painted by build_atlas(),
// which is not given the folder, often serve as the reference. Some tests run cached_atlas() on a
// second thread and drain an AtlasPages as an uploader would, telling reading from painting by the
// number of pages.
DrawOp filled(decltype(DrawOp::shape) shape, Color color) {
    DrawOp op;
    op.shape = std::move(shape);
    op.paint.color = color;
    return op;
}

// Shapes only (no font files): pictures on three pages of 64.
SpriteLibrary library() {
    // No two of these fit one page of 64. Side by side the narrowest pair needs 40 + 30 = 70
    // columns; stacked, box and arc take 60 rows and leave only 4 for the padding. A smaller
    // sprite could change the page count that tests below rely on.
    SpriteLibrary lib;
    lib.fonts = {{"sans", "/nonexistent/Sans.ttf", "fonts-noto-core", ""}};
    lib.sprites.push_back({"box", "t", 40, 30, {filled(RectOp{{0, 0}, {40, 30}, 6}, Color::red())}});
    lib.sprites.push_back({"dot", "t", 50, 50, {filled(CircleOp{{25, 25}, 20}, Color{0.2f, 0.6f, 1, 0.5f})}});
    lib.sprites.push_back({"arc", "t", 30, 30, {filled(ArcOp{{15, 15}, 10, 4, 0, 270}, Color::green())}});
    return lib;
}

class AtlasCache : public testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so that tests run at once in separate processes do not
        // delete each other's files. It is cleared here as well as in TearDown(), because a run
        // that was killed leaves its file behind, and the first start would then read where the
        // test expects painting.
        folder = std::filesystem::path(testing::TempDir()) /
                 ("atlas-cache-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // ASSERT macros need a function that returns void, so a failure is only recorded here and an
    // empty atlas handed back; the calling test goes on with it.
    SpriteAtlas cached(const SpriteLibrary& lib) {
        std::string error;
        auto atlas = cached_atlas(lib, folder, error, page);
        EXPECT_TRUE(atlas) << error;
        return atlas ? std::move(*atlas) : SpriteAtlas{};
    }
    // The path follows from the key, and the key from the sprites and the page size. So lib must
    // equal the one given to cached(): a single changed field leads to another file.
    std::filesystem::path file(const SpriteLibrary& lib) const { return atlas_cache_path(folder, atlas_key(lib, page)); }

    static constexpr int page = 64;
    std::filesystem::path folder;
};

// The pixels of every page and mip level, and every place.
void expect_same(const SpriteAtlas& a, const SpriteAtlas& b) {
    // The counts are asserted first because the loops index both atlases by them. A failed
    // assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (std::size_t p = 0; p < a.pages.size(); ++p) {
        EXPECT_EQ(a.pages[p].width, b.pages[p].width);
        EXPECT_EQ(a.pages[p].height, b.pages[p].height);
        EXPECT_EQ(a.pages[p].rgba, b.pages[p].rgba) << "page " << p;
        ASSERT_EQ(a.mips[p].size(), b.mips[p].size());
        for (std::size_t l = 0; l < a.mips[p].size(); ++l) EXPECT_EQ(a.mips[p][l].rgba, b.mips[p][l].rgba) << "level " << l + 1;
    }
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (const auto& [name, e] : a.entries) {
        // Looked up by name, so the order of the entries does not matter. With equal counts,
        // finding each name of one atlas in the other means that both hold the same set.
        const AtlasEntry* other = b.find(name);
        ASSERT_TRUE(other) << name;
        EXPECT_EQ(e.rect.page, other->rect.page);
        EXPECT_EQ(e.rect.x, other->rect.x);
        EXPECT_EQ(e.rect.y, other->rect.y);
        EXPECT_EQ(e.v1, other->v1);
    }
}

TEST_F(AtlasCache, TheSecondStartReadsTheFirstOnesPicturesBack) {
    const SpriteLibrary lib = library();
    std::string error;
    const auto painted = build_atlas(lib, error, page);
    ASSERT_TRUE(painted) << error;
    ASSERT_GT(painted->pages.size(), 1u) << "the case needs pictures on more than one page";

    // SetUp() left no file, so this start has to paint, and the next one finds what it wrote.
    const SpriteAtlas first = cached(lib);
    EXPECT_FALSE(first.read_from_cache);
    EXPECT_TRUE(std::filesystem::exists(file(lib)));
    const SpriteAtlas second = cached(lib);
    EXPECT_TRUE(second.read_from_cache);
    expect_same(*painted, first);
    expect_same(*painted, second);
}

TEST_F(AtlasCache, AnyChangedInputPaintsAnew) {
    using Change = std::function<void(SpriteLibrary&)>;
    // Only the keys of these libraries are compared in the loop, so a gradient without stops or a
    // font file that does not exist does no harm. The colour change must stay first: it is used
    // again below as cases[0].
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"a colour", [](SpriteLibrary& l) { l.sprites[0].ops[0].paint.color = Color::blue(); }},
        {"a gradient", [](SpriteLibrary& l) { l.sprites[0].ops[0].paint.kind = Paint::Kind::linear; }},
        {"a stroke", [](SpriteLibrary& l) { l.sprites[1].ops[0].stroke = 2; }},
        {"a corner", [](SpriteLibrary& l) { std::get<RectOp>(l.sprites[0].ops[0].shape).radius = 2; }},
        {"an arc's sweep", [](SpriteLibrary& l) { std::get<ArcOp>(l.sprites[2].ops[0].shape).to = 180; }},
        {"a shape", [](SpriteLibrary& l) { l.sprites[2].ops[0].shape = CircleOp{{15, 15}, 10}; }},
        {"an extra op", [](SpriteLibrary& l) { l.sprites[2].ops.push_back(l.sprites[2].ops[0]); }},
        {"a size", [](SpriteLibrary& l) { l.sprites[0].width = 41; }},
        {"a name", [](SpriteLibrary& l) { l.sprites[1].name = "spot"; }},
        {"a sprite more", [](SpriteLibrary& l) { l.sprites.push_back(l.sprites[0]); l.sprites.back().name = "box2"; }},
        {"a font's file", [](SpriteLibrary& l) { l.fonts[0].file = "/nonexistent/Other.ttf"; }},
        {"a font's fallback", [](SpriteLibrary& l) { l.fonts[0].fallback = "arabic"; }},
    };
    const SpriteLibrary base = library();
    const std::uint64_t base_key = atlas_key(base, page);
    EXPECT_EQ(atlas_key(library(), page), base_key) << "the same inputs, the same key";
    EXPECT_NE(atlas_key(base, page * 2), base_key) << "another page size";
    (void)cached(base);
    for (const auto& c : cases) {
        // Each case starts from a fresh library. If the changes piled up, an input missing from
        // the key would be hidden by the changes before it.
        SpriteLibrary lib = library();
        c.change(lib);
        EXPECT_NE(atlas_key(lib, page), base_key) << c.what;
    }
    // The changed colour is what a start after the change draws.
    SpriteLibrary blue = library();
    cases[0].change(blue);
    const SpriteAtlas atlas = cached(blue);
    EXPECT_FALSE(atlas.read_from_cache);
    const AtlasEntry& box = *atlas.find("box");
    // The box is 40 x 30, so 20 across and 15 down from its corner is its middle, away from the
    // rounded corners. No red and full blue there shows the new sprite, not the picture cached
    // before.
    const std::uint8_t* mid = atlas.pages[std::size_t(box.rect.page)].at(box.rect.x + 20, box.rect.y + 15);
    EXPECT_EQ(mid[0], 0);
    EXPECT_EQ(mid[2], 255);
    // The old file stays for a start with the old sprites (a bundle not mounted yet).
    EXPECT_TRUE(cached(base).read_from_cache);
}

TEST_F(AtlasCache, OnlyTheTwoNewestFilesStay) {
    SpriteLibrary a = library(), b = library(), c = library();
    // The widths 40, 20 and 10 give three keys and so three files in the one folder.
    b.sprites[0].width = 20;
    c.sprites[0].width = 10;
    (void)cached(a);
    // The files are written within moments of each other, so their times could be equal or too
    // close to order. Setting a back two hours and b one hour makes the order certain, and each is
    // aged before the next start, which may clear old files.
    std::filesystem::last_write_time(file(a), std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    (void)cached(b);
    std::filesystem::last_write_time(file(b), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    (void)cached(c);
    EXPECT_FALSE(std::filesystem::exists(file(a)));
    EXPECT_TRUE(std::filesystem::exists(file(b)));
    EXPECT_TRUE(std::filesystem::exists(file(c)));
}

// A file that is not a sound copy is refused with a reason, and the next start paints and
// writes it anew, drawing what the sprites paint.
TEST_F(AtlasCache, ABrokenOrHostileFileIsIgnoredAndRewritten) {
    using Spoil = std::function<void(std::string&)>;
    // Copies the value in the machine's own byte order, over four bytes that need not be aligned.
    const auto put_u32 = [](std::string& bytes, std::size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    // The header: 8 bytes of magic, the version, the page count, the key; then per page its
    // width, height and checksum.
    const struct {
        // The offsets follow from the layout above: version at 8, page count at 12, key at 16,
        // then for page 0 its width at 24, height at 28 and checksum at 32. The header-only case
        // keeps 24 + 16 = 40 bytes, one page header, where three pages need 24 + 3 * 16 = 72.
        const char* what;
        Spoil spoil;
        // A piece of the expected message, not the whole. It shows that the file was refused by
        // the check meant for this fault and not by another one that happened to fail as well.
        const char* reason;
    } cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "not an atlas cache file"},
        {"another kind of file", [](std::string& b) { b.replace(0, 8, "\x89PNG\r\n\x1a\n"); }, "not an atlas cache file"},
        {"another version", [&](std::string& b) { put_u32(b, 8, 99); }, "another version"},
        {"another key", [](std::string& b) { b[16] = char(b[16] ^ 1); }, "other sprites"},
        {"a page count of millions", [&](std::string& b) { put_u32(b, 12, 0x7fffffff); }, "number of pages"},
        {"huge pages", [&](std::string& b) {
             // A page of 2^30 by 2^30 pixels at 4 bytes each would be 2^62 bytes, so the sizes
             // have to be held against the plan before memory is asked for.
             put_u32(b, 24, 1 << 30);
             put_u32(b, 28, 1 << 30);
         }, "other sizes"},
        {"header only", [](std::string& b) { b.resize(24 + 16); }, "cut short"},
        {"cut short", [](std::string& b) { b.resize(b.size() - 100); }, "size"},
        {"longer", [](std::string& b) { b += "tail"; }, "size"},
        {"a pixel changed", [](std::string& b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x40); }, "checksum"},
        {"a checksum changed", [](std::string& b) { b[32] = char(b[32] ^ 1); }, "checksum"},
    };
    const SpriteLibrary lib = library();
    std::string error;
    const auto painted = build_atlas(lib, error, page);
    ASSERT_TRUE(painted) << error;
    (void)cached(lib);
    std::string sound;
    {
        // Binary mode keeps the bytes as they are on platforms that translate line ends. The inner
        // block closes the file before the loop below writes over it.
        std::ifstream in(file(lib), std::ios::binary);
        sound.assign(std::istreambuf_iterator<char>(in), {});
    }
    // One case cuts 100 bytes off the end; on a shorter file that subtraction would wrap round to
    // a huge size.
    ASSERT_GT(sound.size(), 100u);
    for (const auto& c : cases) {
        std::string bytes = sound;
        c.spoil(bytes);
        {
            // The block ends before the file is read, since closing the stream is what flushes the
            // last bytes to disk.
            std::ofstream out(file(lib), std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // Planned anew for each case, because the read is given the plan to fill. A plan left from
        // an earlier case could not show whether this read kept pixels.
        auto planned = plan_atlas(lib, error, page);
        ASSERT_TRUE(planned);
        std::string why;
        EXPECT_FALSE(read_atlas_cache(file(lib), atlas_key(lib, page), *planned, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        for (const Bitmap& p : planned->pages) EXPECT_TRUE(p.rgba.empty()) << c.what << ": no pixels kept";

        // The spoilt file is still in place, so this start must refuse it, paint and write over
        // it. The start after it proves that the new file is sound.
        const SpriteAtlas again = cached(lib);
        EXPECT_FALSE(again.read_from_cache) << c.what;
        expect_same(*painted, again);
        const SpriteAtlas after = cached(lib);
        EXPECT_TRUE(after.read_from_cache) << c.what << ": rewritten";
        expect_same(*painted, after);
    }
}

TEST_F(AtlasCache, AFolderThatCannotBeWrittenStillPaints) {
    // An ordinary file takes the folder's name, so no folder can be made there and nothing can be
    // saved. The parent must exist first, or this file could not be created either.
    std::filesystem::create_directories(folder.parent_path());
    { std::ofstream(folder) << "a file where the folder would be"; }
    const SpriteLibrary lib = library();
    std::string error;
    const auto atlas = cached_atlas(lib, folder, error, page);
    ASSERT_TRUE(atlas) << error;
    EXPECT_FALSE(atlas->read_from_cache);
    EXPECT_EQ(atlas->entries.size(), 3u);
    std::filesystem::remove(folder);
}

// Every page an uploader takes from AtlasPages, by index (the last copy of each wins, as an
// upload over an earlier one would).
struct Taken {
    std::map<std::size_t, AtlasPages::Page> pages;
    // Counts repeats too, while the map holds one page per index. A count above the map's size
    // therefore means that pages were handed on twice.
    int count = 0;
    std::string error;
};
Taken take_all(AtlasPages& pages) {
    Taken t;
    while (auto page = pages.take()) {
        ++t.count;
        // The index can still be read here: std::move is only a cast, and the page is moved from
        // in the assignment, after the map has found its place.
        t.pages[page->index] = std::move(*page);
    }
    t.error = pages.error();
    return t;
}

void expect_pages(const SpriteAtlas& painted, const Taken& taken, const char* what) {
    ASSERT_EQ(taken.pages.size(), painted.pages.size()) << what;
    for (const auto& [i, page] : taken.pages) {
        EXPECT_EQ(page.pixels.rgba, painted.pages[i].rgba) << what << ": page " << i;
        ASSERT_EQ(page.mips.size(), painted.mips[i].size()) << what;
        for (std::size_t l = 0; l < page.mips.size(); ++l) EXPECT_EQ(page.mips[l].rgba, painted.mips[i][l].rgba) << what;
    }
}

TEST_F(AtlasCache, PagesGoToTheUploaderAsTheyArePaintedOrRead) {
    const SpriteLibrary lib = library();
    std::string error;
    const auto painted = build_atlas(lib, error, page);
    ASSERT_TRUE(painted) << error;
    for (const char* what : {"painted", "read"}) {
        // The first round finds an empty folder, paints and writes the file; the second reads it.
        // Each round needs a new AtlasPages, as the last one has been finished and drained.
        AtlasPages pages;
        // The atlas is made on its own thread while this one takes the pages. The join comes after
        // take() has run dry, and before pages, which the thread refers to, goes out of scope.
        std::thread producer([&] { EXPECT_TRUE(cached_atlas(lib, folder, pages, page)); });
        const Taken taken = take_all(pages);
        producer.join();
        EXPECT_TRUE(taken.error.empty()) << taken.error;
        EXPECT_EQ(taken.count, int(painted->pages.size())) << what << ": each page once";
        expect_pages(*painted, taken, what);
    }
    // The last page spoilt: the pages before it were sound and went on; then every page is
    // painted and goes on again.
    {
        // Opened for reading as well as writing, since opening for writing alone would empty the
        // file. The byte changed lies 10 before the end, in the last page's data.
        std::fstream f(file(lib), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-10, std::ios::end);
        f.put('\x5a');
    }
    AtlasPages pages;
    std::thread producer([&] { EXPECT_TRUE(cached_atlas(lib, folder, pages, page)); });
    const Taken taken = take_all(pages);
    producer.join();
    // With three pages, two are read and handed on before the third fails its check, then all
    // three are painted: 2 + 3 = 5, which is 2 * 3 - 1.
    EXPECT_EQ(taken.count, 2 * int(painted->pages.size()) - 1);
    expect_pages(*painted, taken, "spoilt, painted again");
}

// A page nobody draws from at the start (the Arabic pictures') is not read back: it comes
// without pixels, and a fault in its part of the file does not have the atlas painted anew.
TEST_F(AtlasCache, APageNotWantedAtTheStartIsNotReadBack) {
    const SpriteLibrary lib = library();
    std::string error;
    const auto painted = cached_atlas(lib, folder, error, page);  // painted, and cached
    ASSERT_TRUE(painted) << error;
    ASSERT_EQ(painted->pages.size(), 3u);
    // A byte of page 1 spoilt: after the file's header, the page headers and page 0's levels.
    std::size_t at = 24 + 3 * 16 + painted->pages[0].rgba.size() + 10;
    for (const Bitmap& m : painted->mips[0]) at += m.rgba.size();
    {
        std::fstream f(file(lib), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(std::streamoff(at));
        const char was = char(f.get());
        // A stream open both ways needs a seek between a read and a write, and get() has moved the
        // position on by one. The XOR with a value other than zero makes certain that the byte
        // changes.
        f.seekp(std::streamoff(at));
        f.put(char(was ^ 0x5a));
    }
    AtlasPages pages({true, false, true});
    std::thread producer([&] { EXPECT_TRUE(cached_atlas(lib, folder, pages, page)); });
    const Taken taken = take_all(pages);
    producer.join();
    EXPECT_EQ(taken.count, 3) << "each page once: read back, none painted";
    ASSERT_EQ(taken.pages.size(), 3u);
    EXPECT_TRUE(taken.pages.at(1).let_go);
    EXPECT_TRUE(taken.pages.at(1).pixels.rgba.empty());
    for (std::size_t p : {0u, 2u}) EXPECT_EQ(taken.pages.at(p).pixels.rgba, painted->pages[p].rgba) << p;
    // Wanted, the spoilt page is found out and the atlas painted anew.
    AtlasPages all;
    // The file still holds the spoilt byte, because the start before did not paint and so did not
    // replace it.
    std::thread again([&] { EXPECT_TRUE(cached_atlas(lib, folder, all, page)); });
    const Taken repainted = take_all(all);
    again.join();
    // Painting alone gives three pages. One more shows that at least one page was read and handed
    // on before the fault was met; how many is left open.
    EXPECT_GT(repainted.count, 3);
    expect_pages(*painted, repainted, "spoilt page wanted");
}

// A page read back alone comes a band of rows at a time, each row of each level once, with
// the painted pixels; a spoilt pixel in it fails the read with the reason.
TEST_F(AtlasCache, APageReadBackInBandsHasThePaintedRowsAndFailsWhenSpoilt) {
    SpriteLibrary lib;
    lib.fonts = {{"sans", "/nonexistent/Sans.ttf", "fonts-noto-core", ""}};
    DrawOp fade = filled(RectOp{{0, 0}, {2000, 600}, 40}, Color::red());
    // The colour fades from the bottom to the top of the picture, so that a band delivered at the
    // wrong row differs from the painted one, which a single flat colour would not show.
    fade.paint.kind = Paint::Kind::linear;
    fade.paint.from = {0, 0};
    fade.paint.to = {0, 600};
    fade.paint.stops = {{0, Color::red()}, {1, Color{0, 0, 1, 0.5f}}};
    lib.sprites.push_back({"wide", "t", 2000, 600, {fade}});
    lib.sprites.push_back({"menu", "t", 300, 200, {filled(CircleOp{{150, 100}, 90}, Color::green())}});
    // A named set has pages of its own, so there is a second page, to be read while page 0 is
    // spoilt.
    lib.sprites.back().pages = "menu";
    std::string error;
    const auto painted = cached_atlas(lib, folder, error, 2048);  // painted, and cached
    ASSERT_TRUE(painted) << error;
    const std::filesystem::path cache = atlas_cache_path(folder, atlas_key(lib, 2048));
    auto planned = plan_atlas(lib, error, 2048);
    ASSERT_TRUE(planned) << error;

    for (std::size_t p = 0; p < planned->pages.size(); ++p) {
        std::vector<std::vector<int>> seen(painted->mips[p].size() + 1);  // times each row came, per level
        int bands = 0;
        std::string why;
        const bool read = stream_atlas_cache_page(
            cache, atlas_key(lib, 2048), *planned, p,
            [&](std::size_t level, int width, int first_row, int rows, const std::uint8_t* rgba) {
                ++bands;
                // Level 0 is the page itself and level n is mips[n - 1], which is why seen has one
                // place more than there are mips.
                const Bitmap& want = level == 0 ? painted->pages[p] : painted->mips[p][level - 1];
                // Width and rows are asserted before they are used to index the counts and to
                // compare memory. A failure here leaves the callback, not the test.
                ASSERT_EQ(width, want.width);
                ASSERT_LE(first_row + rows, want.height);
                auto& count = seen[level];
                count.resize(std::size_t(want.height), 0);
                for (int y = first_row; y < first_row + rows; ++y) ++count[std::size_t(y)];
                const std::size_t bytes = std::size_t(rows) * std::size_t(width) * 4;
                EXPECT_EQ(std::memcmp(rgba, want.rgba.data() + std::size_t(first_row) * std::size_t(width) * 4, bytes), 0)
                    << "page " << p << " level " << level << " rows from " << first_row;
            },
            why);
        EXPECT_TRUE(read) << why;
        for (const auto& count : seen) EXPECT_TRUE(std::all_of(count.begin(), count.end(), [](int n) { return n == 1; }));
        if (planned->pages[p].height >= 600) {
            // A page 2048 wide has 11 mip levels down to 1 x 1, so with the page itself there are
            // 12. One band for each would make exactly 12; more means that some level was split.
            EXPECT_GT(bands, int(seen.size())) << "the page itself in several bands";
        }
    }
    // A pixel of page 0 spoilt.
    {
        std::fstream f(cache, std::ios::in | std::ios::out | std::ios::binary);
        // Byte 5000 past the headers is pixel 1250 in the first row of page 0, as a row of 2048
        // pixels takes 8192 bytes.
        const auto at = std::streamoff(24 + planned->pages.size() * 16 + 5000);
        f.seekg(at);
        const char was = char(f.get());
        f.seekp(at);
        f.put(char(was ^ 0x5a));
    }
    std::string why;
    EXPECT_FALSE(stream_atlas_cache_page(cache, atlas_key(lib, 2048), *planned, 0, [](std::size_t, int, int, int, const std::uint8_t*) {}, why));
    EXPECT_NE(why.find("checksum"), std::string::npos) << why;
    EXPECT_TRUE(stream_atlas_cache_page(cache, atlas_key(lib, 2048), *planned, 1, [](std::size_t, int, int, int, const std::uint8_t*) {}, why))
        << "another page is sound: " << why;
    // There is no page 9, and asking for it has to fail, not read past the plan.
    EXPECT_FALSE(stream_atlas_cache_page(cache, atlas_key(lib, 2048), *planned, 9, [](std::size_t, int, int, int, const std::uint8_t*) {}, why));
}

TEST_F(AtlasCache, AnAtlasThatCannotBePaintedFailsItsPagesWithTheReason) {
    SpriteLibrary lib = library();
    TextOp t;
    t.english = "GO";
    t.font = t.font_arabic = "sans";
    t.size_box = {40, 20};
    lib.sprites.push_back({"go", "content/sprites/x.json", 40, 20, {filled(t, Color::white())}});
    AtlasPages pages;
    // The thread must close the pages even when painting fails, or take_all() would wait for ever.
    // The reason then travels through pages.error().
    std::thread producer([&] { EXPECT_FALSE(cached_atlas(lib, folder, pages, page)); });
    const Taken taken = take_all(pages);
    producer.join();
    EXPECT_NE(taken.error.find("/nonexistent/Sans.ttf"), std::string::npos) << taken.error;
    EXPECT_FALSE(std::filesystem::exists(file(lib))) << "nothing cached";
}

TEST(AtlasPages, APageIsAsTallAsItsRowsInBandsThatHalveEvenly) {
    // Up to 128 rows the height is the next power of two, so 3 gives 4 and 100 gives 128. Above
    // that it is the next multiple of 128: 129 gives 256, and 1122 gives 9 * 128 = 1152, which
    // halves evenly seven times. The page size is the limit, so 90 rows on a page of 64 give 64.
    const struct {
        int rows, page_size, height;
    } cases[] = {
        {1, 2048, 1}, {3, 2048, 4}, {100, 2048, 128}, {128, 2048, 128}, {129, 2048, 256},
        {1122, 2048, 1152}, {2040, 2048, 2048}, {5000, 2048, 2048}, {90, 64, 64},
    };
    for (const auto& c : cases) EXPECT_EQ(page_height(c.rows, c.page_size), c.height) << c.rows << " of " << c.page_size;
}

}  // namespace
}  // namespace engine
