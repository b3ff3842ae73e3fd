/*
 * Keeps a painted sprite atlas in a file and brings it back when its key, page sizes and checksums
 * agree. cached_atlas ties the parts together: it hashes the inputs, plans the page places, tries
 * the file, and on refusal paints while a writer stores each finished page. The file is a header,
 * a table of page facts, then each page's pixels followed by its mip levels, with offsets worked
 * out from the plan and not stored. Reader, band reader and writer must therefore agree on that
 * layout and on how level checksums are folded together. The writer works on a temporary file that
 * becomes visible only when commit renames it, after the page writes are over.
 */
#include "engine/sprites/atlas_cache.h"

#include "engine/log/log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <type_traits>
#include <variant>

namespace engine {

namespace {

// Raised whenever the file's layout or the meaning of a key changes.
constexpr std::uint32_t format_version = 1;
// Compared before the version, so a file of another kind is refused before its other fields are
// given any meaning.
constexpr std::array<char, 8> magic = {'D', 'R', 'A', 'T', 'L', 'A', 'S', '\n'};

// FNV-1a over the inputs (small: definitions and file facts).
class KeyHash {
public:
    // Order matters: each byte is xored in and then multiplied, so the same values fed in another
    // sequence give another key. Reordering the calls in the hash functions makes the existing
    // cache files unusable.
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    }
    // Numbers are hashed by their object bytes, so the type counts as well as the value: a 1 held
    // in four bytes and a 1 held in eight hash differently. Floats go by their bits, so 0.0 and
    // -0.0 give different keys although they compare equal.
    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void operator()(T v) {
        bytes(&v, sizeof v);
    }
    // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
    // "bc" would otherwise feed the same bytes.
    void operator()(const std::string& s) {
        (*this)(s.size());
        bytes(s.data(), s.size());
    }
    void operator()(Vec2 v) {
        (*this)(v.x);
        (*this)(v.y);
    }
    void operator()(const Color& c) {
        for (float f : {c.r, c.g, c.b, c.a}) (*this)(f);
    }
    // A file by size and time of change (a missing file hashes as such).
    void file(const std::filesystem::path& path) {
        (*this)(path.string());
        // The error_code overloads do not throw. A file that cannot be examined adds the largest
        // size and time 0, so the key changes once it appears. The path is hashed too, so moving a
        // file also changes the key.
        std::error_code e;
        const auto size = std::filesystem::file_size(path, e);
        (*this)(e ? std::uintmax_t(-1) : size);
        const auto time = std::filesystem::last_write_time(path, e);
        (*this)(e ? 0 : std::int64_t(time.time_since_epoch().count()));
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// The fields are hashed whatever the kind is, used by it or not. A change in an unused one costs a
// repaint at most, while a field left out here would let old pixels pass as current.
void hash_paint(KeyHash& h, const Paint& p) {
    h(p.kind);
    h(p.color);
    h(p.from);
    h(p.to);
    h(p.radius);
    h(p.stops.size());
    for (const ColorStop& s : p.stops) {
        h(s.at);
        h(s.color);
    }
}

// The hash_shape overloads are picked by the std::visit in atlas_key, so a new kind of shape needs
// one here. A field added to a shape must be added to its overload as well, or editing it would
// leave the key unchanged.
void hash_shape(KeyHash& h, const RectOp& o) {
    h(o.min);
    h(o.size);
    h(o.radius);
}
void hash_shape(KeyHash& h, const CircleOp& o) {
    h(o.center);
    h(o.radius);
}
void hash_shape(KeyHash& h, const ArcOp& o) {
    h(o.center);
    for (float f : {o.radius, o.width, o.from, o.to}) h(f);
}
void hash_shape(KeyHash& h, const TicksOp& o) {
    h(o.center);
    for (float f : {o.inner, o.outer, o.width, o.from, o.to}) h(f);
    h(o.count);
}
void hash_shape(KeyHash& h, const PolygonOp& o) {
    // The count precedes the points, so the end of this list cannot be mistaken for the values
    // hashed after it.
    h(o.points.size());
    for (Vec2 p : o.points) h(p);
}
void hash_shape(KeyHash& h, const TextOp& o) {
    for (const std::string* s : {&o.neutral, &o.english, &o.arabic, &o.font, &o.font_arabic}) h(*s);
    h(o.size);
    h(o.min);
    h(o.size_box);
    h(o.align);
    h(o.outline);
    h(o.outline_color);
}

// The files of the code that paints: the one holding this function, and the text libraries
// (a new FreeType can place glyphs differently), as mapped in this process.
void hash_code(KeyHash& h) {
    // dladdr finds the loaded object that contains atlas_key, which is the program or a shared
    // library, depending on how this code is linked. Rebuilding that file changes its size or time
    // and so the key.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&atlas_key), &info) && info.dli_fname) h.file(info.dli_fname);
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        const std::string name = std::filesystem::path(path).filename().string();
        // A prefix match, so names with a version after ".so" are found as well.
        for (const char* lib : {"libfreetype.so", "libharfbuzz.so", "libraqm.so", "libfribidi.so"})
            if (name.starts_with(lib)) libraries.push_back(path);
    }
    // In a steady order: the maps list them by address, which differs run to run.
    std::sort(libraries.begin(), libraries.end());
    // A library is mapped in several segments, each with its own line in the maps, so its path
    // turns up more than once. unique drops only neighbours, hence the sort before it.
    libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
    for (const std::string& path : libraries) h.file(path);
}

// A checksum of pixels, fast enough for tens of megabytes: four 64-bit lanes over blocks of
// 32 bytes, then the bytes left over. Fed in pieces (a level read a band at a time) it gives
// what one call over the whole would.
class Checksum {
public:
    // For example, 40 bytes mix one block and hold 8. A next piece of 30 gives 24 bytes to
    // complete that block and leaves 6 held, the same state as one call with all 70.
    void add(const std::uint8_t* data, std::size_t size) {
        size_ += size;
        while (size > 0 && (held_ > 0 || size < block)) {  // complete a block begun before
            const std::size_t n = std::min(block - held_, size);
            std::memcpy(tail_.data() + held_, data, n);
            held_ += n;
            data += n;
            size -= n;
            if (held_ < block) return;
            mix_block(tail_.data());
            held_ = 0;
        }
        // Whole blocks are mixed straight from the caller's memory, and what remains, under 32
        // bytes, waits in tail_ for the next piece.
        for (; size >= block; data += block, size -= block) mix_block(data);
        std::memcpy(tail_.data(), data, size);
        held_ = size;
    }
    // Changes no state. The total size starts the result, the held bytes go in one at a time, and
    // the four lanes are folded in last.
    std::uint64_t value() const {
        std::uint64_t h = size_;
        for (std::size_t i = 0; i < held_; ++i) h = mix(h, tail_[i]);
        for (std::uint64_t l : lane_) h = mix(h, l);
        return h;
    }

private:
    static constexpr std::size_t block = 32;
    // Both multipliers are odd and the middle step is a rotation, so for a given h two different
    // words w never give the same result: one changed word always changes its lane.
    static std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
        h ^= w * 0x87c37b91114253d5ull;
        h = (h << 31) | (h >> 33);
        return h * 0x4cf5ad432745937full;
    }
    void mix_block(const std::uint8_t* data) {
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint64_t w;
            // memcpy because the data need not be aligned for 64-bit reads.
            std::memcpy(&w, data + k * 8, 8);
            lane_[k] = mix(lane_[k], w);
        }
    }
    std::uint64_t lane_[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull, 0x27d4eb2f165667c5ull};
    std::array<std::uint8_t, block> tail_{};
    std::size_t held_ = 0, size_ = 0;
};

std::uint64_t checksum(const std::uint8_t* data, std::size_t size) {
    Checksum sum;
    sum.add(data, size);
    return sum.value();
}

std::size_t level_bytes(const Bitmap& b) { return std::size_t(b.width) * std::size_t(b.height) * 4; }

// As the file holds it (the writer's PageFacts are the same three fields).
struct PageHeader {
    // The checksum covers the page and its mip levels together, not the first level alone.
    std::uint32_t width = 0, height = 0;
    std::uint64_t checksum = 0;
};
// The writer stores its PageFacts as raw bytes and the reader loads them as PageHeader, so the two
// must stay alike in size and field order; only the size is checked here.
static_assert(sizeof(PageHeader) == 16 && sizeof(AtlasCacheWriter::PageFacts) == sizeof(PageHeader));

// Written and read as raw bytes in the machine's own byte order. The fields add up to 24 bytes
// with no padding. A change here needs a new format_version.
struct FileHeader {
    std::array<char, 8> magic{};
    std::uint32_t version = 0;
    std::uint32_t pages = 0;
    std::uint64_t key = 0;
};

// A page's levels, largest first.
std::vector<Bitmap*> levels_of(SpriteAtlas& atlas, std::size_t p) {
    // The pointers lead into the atlas itself and hold only until mips[p] or the page list is
    // resized.
    std::vector<Bitmap*> out{&atlas.pages[p]};
    for (Bitmap& m : atlas.mips[p]) out.push_back(&m);
    return out;
}

void drop_pixels(SpriteAtlas& atlas) {
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity. The
    // page's width and height stay, so the plan can still be used to paint and write.
    for (Bitmap& page : atlas.pages) std::vector<std::uint8_t>().swap(page.rgba);
    for (auto& mips : atlas.mips) mips.clear();
}

}  // namespace

// The version comes first, so raising it changes the file name as well as the header. Each list is
// preceded by its count.
std::uint64_t atlas_key(const SpriteLibrary& library, int page_size) {
    KeyHash h;
    h(format_version);
    h(page_size);
    h(library.fonts.size());
    for (const FontEntry& f : library.fonts) {
        for (const std::string* s : {&f.name, &f.package, &f.fallback}) h(*s);
        h.file(f.file);
    }
    h(library.sprites.size());
    for (const SpriteDef& s : library.sprites) {
        h(s.name);
        h(s.width);
        h(s.height);
        h(s.pages);
        h(s.ops.size());
        for (const DrawOp& op : s.ops) {
            // The index tells shapes apart whose numbers agree, such as a circle and another shape
            // that begins with the same floats.
            h(op.shape.index());
            std::visit([&](const auto& shape) { hash_shape(h, shape); }, op.shape);
            hash_paint(h, op.paint);
            h(op.stroke);
        }
    }
    hash_code(h);
    return h.value();
}

namespace {

// A cache file opened and found to be of the planned atlas: its page facts and where each
// page's levels begin. Its pixels are not read yet.
class OpenCache {
public:
    ~OpenCache() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The object owns its descriptor, and a copy would close it a second time.
    OpenCache(const OpenCache&) = delete;
    OpenCache& operator=(const OpenCache&) = delete;

    // Null, with the reason, when the file is missing or not of this key and layout.
    static std::unique_ptr<OpenCache> open(const std::filesystem::path& file, std::uint64_t key,
                                           const SpriteAtlas& planned, std::string& why) {
        // The constructor is private, so make_unique cannot be used. The descriptor has an owner
        // from the start, so each refusal below closes it on return.
        std::unique_ptr<OpenCache> f(new OpenCache(::open(file.c_str(), O_RDONLY | O_CLOEXEC)));
        const auto refuse = [&](const char* reason) {
            why = reason;
            return nullptr;
        };
        if (f->fd_ < 0) return refuse("there is none");
        FileHeader header;
        if (!f->read_at(&header, sizeof header, 0) || header.magic != magic) return refuse("not an atlas cache file");
        if (header.version != format_version) return refuse("written by another version");
        if (header.key != key) return refuse("painted from other sprites, fonts or code");
        // Checked before the table is sized, so the memory taken follows the plan and not a number
        // read from the file.
        if (header.pages != planned.pages.size()) return refuse("another number of pages");
        f->pages.resize(planned.pages.size());
        if (!f->read_at(f->pages.data(), f->pages.size() * sizeof(PageHeader), sizeof header)) return refuse("cut short");
        // Offsets are a running sum. With two pages the table ends at 24 + 2 * 16 = 56, where page
        // 0 begins; page 1 begins at 56 plus page_bytes of page 0. page_bytes must equal the bytes
        // of the page and its mip levels together.
        std::size_t expected = sizeof header + f->pages.size() * sizeof(PageHeader);
        for (std::size_t p = 0; p < f->pages.size(); ++p) {
            if (f->pages[p].width != std::uint32_t(planned.pages[p].width) ||
                f->pages[p].height != std::uint32_t(planned.pages[p].height))
                return refuse("pages of other sizes");
            f->offsets.push_back(expected);
            expected += page_bytes(planned.pages[p]);
        }
        struct stat facts {};
        // The size must match exactly, so a file cut short or with bytes appended is refused
        // before its pixels are read.
        if (::fstat(f->fd_, &facts) != 0 || std::size_t(facts.st_size) != expected)
            return refuse("not of the size its pages make");
        return f;
    }

    // pread may return fewer bytes than asked, so it repeats until all have come; the end of the
    // file before that is a failure. It takes its own offset and leaves the file position alone.
    bool read_at(void* to, std::size_t size, std::size_t offset) const {
        auto* p = static_cast<char*>(to);
        while (size > 0) {
            const ssize_t n = ::pread(fd_, p, size, off_t(offset));
            if (n <= 0) return false;
            p += n;
            size -= std::size_t(n);
            offset += std::size_t(n);
        }
        return true;
    }

    std::vector<PageHeader> pages;
    std::vector<std::size_t> offsets;  // of each page's first level

private:
    explicit OpenCache(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace

bool read_atlas_cache(const std::filesystem::path& file, std::uint64_t key, SpriteAtlas& planned, std::string& why,
                      const PageDone& done, const std::function<void(std::size_t page)>& before,
                      const PageWanted& wanted) {
    const auto refuse = [&](std::string reason) {
        drop_pixels(planned);
        why = std::move(reason);
        return false;
    };
    const auto f = OpenCache::open(file, key, planned, why);
    // open has already set the reason; refuse takes a copy of it and also drops the pixels.
    if (!f) return refuse(why);
    // Page by page, each handed on as soon as it is read and found sound.
    for (std::size_t p = 0; p < f->pages.size(); ++p) {
        // An unwanted page still reaches done, so the receiver hears of it, but before is not
        // called for it.
        if (wanted && !wanted(p)) {
            planned.mips[p].clear();
            if (done) done(planned, p);
            continue;
        }
        if (before) before(p);
        planned.mips[p].clear();
        // Level sizes are computed from the plan, as the file does not hold them.
        for (auto [w, h] : mip_sizes(planned.pages[p].width, planned.pages[p].height)) planned.mips[p].push_back({w, h, {}});
        std::size_t at = f->offsets[p];
        std::uint64_t sum = 0;
        for (Bitmap* level : levels_of(planned, p)) {
            level->rgba.resize(level_bytes(*level));
            if (!f->read_at(level->rgba.data(), level->rgba.size(), at)) return refuse("cut short");
            at += level->rgba.size();
            // Multiplying by 31 makes the order of the levels count, so two swapped levels are
            // noticed. write_page and stream_atlas_cache_page must fold in the same way.
            sum = sum * 31 + checksum(level->rgba.data(), level->rgba.size());
        }
        // Compared before done is called, so the receiver of a page gets only pixels that matched.
        if (sum != f->pages[p].checksum) return refuse("its pixels do not match their checksum");
        if (done) done(planned, p);
    }
    return true;
}

bool stream_atlas_cache_page(const std::filesystem::path& file, std::uint64_t key, const SpriteAtlas& planned,
                             std::size_t page, const PageRows& rows, std::string& why) {
    if (page >= planned.pages.size()) {
        why = "no page " + std::to_string(page);
        return false;
    }
    const auto f = OpenCache::open(file, key, planned, why);
    if (!f) return false;
    constexpr std::size_t band_bytes = std::size_t(1) << 20;
    std::vector<std::uint8_t> band;
    std::vector<std::pair<int, int>> levels{{planned.pages[page].width, planned.pages[page].height}};
    for (auto size : mip_sizes(levels[0].first, levels[0].second)) levels.push_back(size);
    std::size_t at = f->offsets[page];
    std::uint64_t sum = 0;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const auto [width, height] = levels[level];
        const std::size_t row_bytes = std::size_t(width) * 4;
        // For a page 2048 wide a row is 8192 bytes, which gives bands of 128 rows. A level of 4 by
        // 4 would allow 65536 rows and is held to its 4. The lower bound keeps one row when a row
        // alone exceeds the band.
        const int band_rows = int(std::clamp<std::size_t>(band_bytes / row_bytes, 1, std::size_t(height)));
        band.resize(std::size_t(band_rows) * row_bytes);
        Checksum level_sum;
        for (int y = 0; y < height; y += band_rows) {
            // The last band may be shorter: 300 rows in bands of 128 go as 128, 128 and 44.
            const int n = std::min(band_rows, height - y);
            const std::size_t bytes = std::size_t(n) * row_bytes;
            if (!f->read_at(band.data(), bytes, at)) {
                why = "cut short";
                return false;
            }
            at += bytes;
            level_sum.add(band.data(), bytes);
            // The pointer leads into the shared buffer, which the next band overwrites, so rows
            // must use or copy the data before it returns.
            rows(level, width, y, n, band.data());
        }
        sum = sum * 31 + level_sum.value();
    }
    // Known only after the last band, so the caller must discard what it received when this
    // returns false.
    if (sum != f->pages[page].checksum) {
        why = "its pixels do not match their checksum";
        return false;
    }
    return true;
}

// The empty PageDone selects the longer overload, so this does not call itself.
bool read_atlas_cache(const std::filesystem::path& file, std::uint64_t key, SpriteAtlas& planned, std::string& why) {
    return read_atlas_cache(file, key, planned, why, {});
}

AtlasCacheWriter::AtlasCacheWriter(const std::filesystem::path& file, std::uint64_t key, const SpriteAtlas& planned)
    : file_(file), key_(key) {
    // A failure here is not reported by itself; it shows when the file below cannot be opened.
    std::error_code e;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), e);
    // Beside the old file, then over it in one step: another run reads the old or the new one.
    temporary_ = file;
    // The process id keeps two runs that paint the same atlas from writing into one temporary
    // file.
    temporary_ += ".tmp" + std::to_string(::getpid());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) error_ = "cannot write " + temporary_.string() + ": " + std::strerror(errno);
    // The same sum as in OpenCache::open; the two must change together.
    std::size_t at = sizeof(FileHeader) + planned.pages.size() * sizeof(PageHeader);
    for (const Bitmap& page : planned.pages) {
        pages_.push_back({std::uint32_t(page.width), std::uint32_t(page.height), 0});
        offsets_.push_back(at);
        at += page_bytes(page);
    }
    written_.assign(pages_.size(), 0);
}

AtlasCacheWriter::~AtlasCacheWriter() {
    // An open descriptor means commit has not got as far as closing the file, so the temporary is
    // removed. After that point commit deals with it.
    if (fd_ >= 0) {
        ::close(fd_);
        std::error_code e;
        std::filesystem::remove(temporary_, e);
    }
}

// Pages may be written at the same time because each has its own range of the file and pwrite
// shares no position. Calls for the same page must not overlap.
void AtlasCacheWriter::write_page(const SpriteAtlas& atlas, std::size_t p) {
    if (fd_ < 0 || p >= pages_.size()) return;
    const Bitmap& page = atlas.pages[p];
    // Returning here leaves written_ at 0 for the page, which is how commit learns of it.
    if (level_bytes(page) != page.rgba.size() || atlas.mips[p].size() != mip_sizes(page.width, page.height).size() ||
        page.width != int(pages_[p].width) || page.height != int(pages_[p].height))
        return;
    std::size_t at = offsets_[p];
    std::uint64_t sum = 0;
    bool ok = true;
    const auto write_level = [&](const Bitmap& level) {
        const char* data = reinterpret_cast<const char*>(level.rgba.data());
        std::size_t left = level.rgba.size();
        while (ok && left > 0) {
            const ssize_t n = ::pwrite(fd_, data, left, off_t(at));
            // After a failed write the later levels are skipped too, as ok stays false, and the
            // page is not marked as written.
            if (n <= 0) ok = false;
            else {
                data += n;
                left -= std::size_t(n);
                at += std::size_t(n);
            }
        }
        sum = sum * 31 + checksum(level.rgba.data(), level.rgba.size());
    };
    write_level(page);
    for (const Bitmap& m : atlas.mips[p]) write_level(m);
    // The lock covers just the shared records; the slow writing and summing happen outside it.
    std::lock_guard lock(mutex_);
    pages_[p].checksum = sum;
    written_[p] = ok;
}

// Reads the page records without the lock, so the write_page calls must have returned before it is
// called. It can succeed once, since it closes the descriptor.
bool AtlasCacheWriter::commit(std::string& error) {
    if (fd_ < 0) {
        error = error_;
        return false;
    }
    // On this return the descriptor stays open, and the destructor removes the temporary.
    for (char ok : written_)
        if (!ok) {
            error = "cannot write " + temporary_.string();
            return false;
        }
    FileHeader header;
    header.magic = magic;
    header.version = format_version;
    header.pages = std::uint32_t(pages_.size());
    header.key = key_;
    // The header and table go in last, because the checksums are known only once the pages are
    // written.
    const bool wrote = ::pwrite(fd_, &header, sizeof header, 0) == ssize_t(sizeof header) &&
                       ::pwrite(fd_, pages_.data(), pages_.size() * sizeof(PageHeader), sizeof header) ==
                           ssize_t(pages_.size() * sizeof(PageHeader));
    // close can report a write error that was held back, so its result counts. Setting fd_ to -1
    // keeps the destructor from closing it again.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    std::error_code e;
    if (!wrote || !closed) {
        std::filesystem::remove(temporary_, e);
        error = "cannot write " + temporary_.string();
        return false;
    }
    // Both names are in the same folder, so the rename replaces the old file in one step.
    std::filesystem::rename(temporary_, file_, e);
    if (e) {
        std::filesystem::remove(temporary_, e);
        error = "cannot replace " + file_.string() + ": " + e.message();
        return false;
    }
    return true;
}

bool write_atlas_cache(const std::filesystem::path& file, std::uint64_t key, const SpriteAtlas& atlas,
                       std::string& error) {
    // The atlas serves as its own plan, since the writer takes only page sizes from it.
    AtlasCacheWriter writer(file, key, atlas);
    for (std::size_t p = 0; p < atlas.pages.size(); ++p) {
        const Bitmap& page = atlas.pages[p];
        // write_page would skip such a page silently; checking here gives an error that names it.
        if (level_bytes(page) != page.rgba.size() || atlas.mips[p].size() != mip_sizes(page.width, page.height).size()) {
            error = "page " + std::to_string(p) + " has no pixels or not all its mip levels";
            return false;
        }
        writer.write_page(atlas, p);
    }
    return writer.commit(error);
}

std::filesystem::path atlas_cache_path(const std::filesystem::path& folder, std::uint64_t key) {
    char name[40];
    // The key is padded to 16 hex digits: 0x2a gives "atlas-000000000000002a.cache". That is 28
    // characters and the ending zero, which fit in the 40.
    std::snprintf(name, sizeof name, "atlas-%016llx.cache", static_cast<unsigned long long>(key));
    return folder / name;
}

namespace {

// Every cache file of `folder` but `kept` and the newest other one.
void remove_old_files(const std::filesystem::path& folder, const std::filesystem::path& kept) {
    std::error_code e;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> others;
    // The paths are gathered before anything is removed, so the folder does not change under the
    // iterator.
    for (const auto& entry : std::filesystem::directory_iterator(folder, e)) {
        const std::string name = entry.path().filename().string();
        if (entry.path() == kept || !name.starts_with("atlas-")) continue;
        others.emplace_back(entry.last_write_time(e), entry.path());
    }
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Newest first, so starting at 1 spares the newest. With three others two go; with one or none
    // nothing does.
    for (std::size_t i = 1; i < others.size(); ++i) std::filesystem::remove(others[i].second, e);
}

}  // namespace

std::optional<SpriteAtlas> cached_atlas(const SpriteLibrary& library, const std::filesystem::path& folder,
                                        std::string& error, int page_size, const PageDone& done,
                                        const std::function<void(std::size_t page)>& before_read,
                                        const PageWanted& wanted) {
    // Nothing is read on this path, so before_read and wanted have no part in it.
    if (folder.empty()) return build_atlas(library, error, page_size, done);
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t key = atlas_key(library, page_size);
    const auto file = atlas_cache_path(folder, key);
    auto planned = plan_atlas(library, error, page_size);
    if (!planned) return std::nullopt;
    std::string why;
    if (read_atlas_cache(file, key, *planned, why, done, before_read, wanted)) {
        planned->read_from_cache = true;
        // Covers hashing and planning as well as the read.
        planned->build_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        log::info("UI atlas: read from {} in {:.1f} ms", file.string(), planned->build_seconds * 1000);
        return planned;
    }
    log::info("UI atlas: the cache {} is not used ({}); painting it", file.string(), why);
    // Each page is written as it is finished, before it is handed on.
    AtlasCacheWriter writer(file, key, *planned);
    auto atlas = build_atlas(library, error, page_size, [&](SpriteAtlas& a, std::size_t p) {
        // Written first because done may move the pixels out of the atlas, as the AtlasPages
        // overload below does.
        writer.write_page(a, p);
        if (done) done(a, p);
    });
    // The writer's destructor then removes the unfinished file.
    if (!atlas) return std::nullopt;
    log::info("UI atlas: painted in {:.1f} ms", atlas->build_seconds * 1000);
    std::string write_error;
    // Older files go only after the new one is in place. A failed write has its own error string
    // and does not keep the painted atlas from being returned.
    if (writer.commit(write_error))
        remove_old_files(folder, file);
    else
        log::error("UI atlas: not cached: {}", write_error);
    return atlas;
}

std::optional<SpriteAtlas> cached_atlas(const SpriteLibrary& library, const std::filesystem::path& folder,
                                        std::string& error, int page_size) {
    return cached_atlas(library, folder, error, page_size, {}, {});
}

bool cached_atlas(const SpriteLibrary& library, const std::filesystem::path& folder, AtlasPages& pages, int page_size) {
    std::string error;
    // A page read is not read ahead of the one before it being taken: at most two pages'
    // pixels are held, one going to the GPU and the next. Painting hands them on as they finish.
    const auto atlas = cached_atlas(
        library, folder, error, page_size,
        [&](SpriteAtlas& a, std::size_t p) { pages.put({p, std::move(a.pages[p]), std::move(a.mips[p])}); },
        [&](std::size_t p) {
            // This runs before the page's pixels are allocated, which is what keeps the held
            // memory down. Page 0 has none before it to wait for.
            if (p > 0) pages.wait_until_taken();
        },
        [&](std::size_t p) { return pages.wanted(p); });
    // The pixels were moved into pages, so the atlas here only tells success from failure. Either
    // fail or finish is called, which lets the other thread stop waiting for more.
    if (!atlas) {
        pages.fail(error);
        return false;
    }
    pages.finish();
    return true;
}

}  // namespace engine
