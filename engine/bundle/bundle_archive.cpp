/*
 * Checks a zip archive held in memory and reads its entries into memory one at a time. open()
 * parses the directory with its own reader, applies the limits to names and sizes, and builds the
 * name index; libzip opens the same bytes either then or at the first read(). read() goes from
 * name to index, compares libzip's size with the checked one, and inflates into a bounded buffer.
 * An entry's position in the directory ties the name index, the entry list and libzip together, so
 * all three must keep the same order. Failures come back as text that begins with the archive's
 * label.
 */
#include "engine/bundle/bundle_archive.h"

#include "engine/bundle/bundle_limits.h"
#include "engine/bundle/entry_name.h"
#include "engine/bundle/raw_directory.h"
#include "engine/bundle/zip_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace engine::bundle {

// `bytes` must not be resized or replaced once `zip` is open, since libzip holds a pointer into
// it.
struct BundleArchive::Impl {
    std::vector<std::uint8_t> bytes;  // libzip reads from here for the archive's whole life
    const ZipLibrary* lib = nullptr;
    zip_t* zip = nullptr;  // opened by open(), or by the first read
    std::string label;
    // Entry name to its position in entries_, which is also the index handed to libzip.
    std::unordered_map<std::string, zip_uint64_t> index_of;
    std::string open_zip(std::size_t entry_count);
    // The body runs before the members are destroyed, so libzip lets go while `bytes` still
    // exists. `lib` is set whenever `zip` is.
    ~Impl() {
        if (zip) lib->discard(zip);
    }
};

namespace {

// The directory check of one entry; empty when it may be read.
std::string entry_problem(const RawDirectoryEntry& entry) {
    // Bit 0 of a zip entry's flags marks encryption.
    if (entry.flags & 1u) return "is encrypted";
    if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE)
        return fmt::format("uses compression method {}, not stored or deflate", entry.method);
    if (entry.size > max_entry_bytes)
        return fmt::format("declares {} bytes, over the limit of {}", entry.size, max_entry_bytes);
    // Stored data is not compressed, so both sizes have to be equal.
    if (entry.method == ZIP_CM_STORE && entry.compressed_size != entry.size)
        return fmt::format("is stored but declares {} bytes in {} stored", entry.size, entry.compressed_size);
    // The + 1 gives small entries some room: 0 compressed bytes may declare up to one
    // max_compression_ratio, 9 bytes up to ten times it.
    if (entry.method == ZIP_CM_DEFLATE && entry.size > (entry.compressed_size + 1) * max_compression_ratio)
        return fmt::format("declares {} bytes from {} compressed, more than deflate can produce", entry.size,
                           entry.compressed_size);
    return {};
}

}  // namespace

BundleArchive::BundleArchive(std::unique_ptr<Impl> impl, std::vector<BundleEntry> entries)
    : impl_(std::move(impl)), entries_(std::move(entries)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
BundleArchive::~BundleArchive() = default;

// libzip over the bytes, with its own consistency checks of the whole archive; empty when open.
std::string BundleArchive::Impl::open_zip(std::size_t entry_count) {
    std::string why;
    lib = zip_library(why);
    if (!lib) return why;
    const ZipLibrary& z = *lib;
    zip_error_t error;
    z.error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays with the vector.
    zip_source_t* source = z.source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        why = std::string("cannot be read: ") + z.error_strerror(&error);
        z.error_fini(&error);
        return why;
    }
    zip_t* opened = z.open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!opened) {
        why = std::string("is not a valid zip archive (") + z.error_strerror(&error) + ")";
        z.error_fini(&error);
        // An opened archive takes over the source; after a failed open it is still ours to free.
        // The message is built before error_fini, which releases the error's details.
        z.source_free(source);
        return why;
    }
    z.error_fini(&error);
    const zip_int64_t count = z.get_num_entries(opened, 0);
    // read() passes our positions to libzip as indexes, so a differing count means the two
    // readings of the directory cannot be matched up.
    if (count < 0 || static_cast<std::size_t>(count) != entry_count) {
        z.discard(opened);
        return "has a directory that does not match its entry count";
    }
    // Set only after all checks passed. A failed call leaves it null, so the next read() tries
    // again and reports the reason again.
    zip = opened;
    return {};
}

BundleOpenResult BundleArchive::open(std::vector<std::uint8_t> bytes, std::string_view label, ZipCheck check) {
    auto fail = [&](std::string why) { return BundleOpenResult{nullptr, fmt::format("{}: {}", label, why)}; };
    if (bytes.size() > max_bundle_bytes)
        return fail(fmt::format("is {} bytes, over the limit of {}", bytes.size(), max_bundle_bytes));
    if (bytes.empty()) return fail("is empty, not a zip archive");

    RawDirectory raw = read_raw_directory(bytes);
    if (!raw.error.empty()) return fail(raw.error);
    if (raw.entries.size() > max_entries)
        return fail(fmt::format("holds {} entries, over the limit of {}", raw.entries.size(), max_entries));

    // The keys are views of the names in raw.entries, so the loop that moves those names away has
    // to come after this one.
    std::unordered_map<std::string_view, int> seen;
    for (const RawDirectoryEntry& entry : raw.entries) {
        // The name has just failed its check, so it goes through printable_name; later messages
        // use names that passed.
        if (std::string why = entry_name_problem(entry.name); !why.empty())
            return fail(fmt::format("entry '{}' has a bad name: it {}", printable_name(entry.name), why));
        if (++seen[entry.name] > 1) return fail(fmt::format("entry '{}' appears twice", entry.name));
    }

    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->label = std::string(label);
    std::vector<BundleEntry> entries;
    entries.reserve(raw.entries.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < raw.entries.size(); ++i) {
        RawDirectoryEntry& entry = raw.entries[i];
        if (std::string why = entry_problem(entry); !why.empty())
            return fail(fmt::format("entry '{}' {}", entry.name, why));
        total += entry.size;
        // Tested after each addition, with entry.size already capped by entry_problem(), so the
        // sum stops at the first entry that exceeds the limit.
        if (total > max_total_entry_bytes)
            return fail(fmt::format("entries declare more than {} bytes in all", max_total_entry_bytes));
        // Copies the name, so it has to precede the next line, which moves it out.
        impl->index_of.emplace(entry.name, i);
        entries.push_back(BundleEntry{std::move(entry.name), entry.size});
    }
    if (check == ZipCheck::at_open) {
        if (std::string why = impl->open_zip(entries.size()); !why.empty()) return fail(why);
    }
    // The constructor is private, so make_unique cannot call it.
    return BundleOpenResult{std::unique_ptr<BundleArchive>(new BundleArchive(std::move(impl), std::move(entries))),
                            {}};
}

bool BundleArchive::contains(std::string_view name) const { return impl_->index_of.contains(std::string(name)); }

// Const for callers, yet the first call may open libzip inside Impl, because constness does not
// pass through the unique_ptr. Concurrent reads of one archive are therefore not allowed.
EntryReadResult BundleArchive::read(std::string_view name) const {
    auto fail = [&](std::string why) {
        return EntryReadResult{false, {}, fmt::format("{}: entry '{}' {}", impl_->label, printable_name(name), why)};
    };
    const auto found = impl_->index_of.find(std::string(name));
    if (found == impl_->index_of.end()) return fail("is not in the bundle");
    const zip_uint64_t index = found->second;
    const std::uint64_t declared = entries_[static_cast<std::size_t>(index)].size;
    // Null after ZipCheck::at_first_read. A failure here concerns the whole archive, so the
    // message names no entry.
    if (!impl_->zip) {
        if (std::string why = impl_->open_zip(entries_.size()); !why.empty())
            return EntryReadResult{false, {}, fmt::format("{}: {}", impl_->label, why)};
    }
    const ZipLibrary& z = *impl_->lib;
    // libzip's reading of the directory must agree with the one that was checked.
    zip_stat_t st;
    z.stat_init(&st);
    if (z.stat_index(impl_->zip, index, ZIP_FL_ENC_RAW, &st) != 0)
        return fail(fmt::format("cannot be read ({})", z.strerror(impl_->zip)));
    // `valid` tells which fields libzip filled in; st.size means something only when its bit is
    // set.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size != declared)
        return fail("has a size in libzip's reading of the directory other than the one checked");

    zip_file_t* file = z.fopen_index(impl_->zip, index, 0);
    if (!file) return fail(fmt::format("cannot be opened ({})", z.strerror(impl_->zip)));
    // One byte more than declared exposes a stream that is too long. With 100 declared the buffer
    // holds 101: an honest stream ends at 100, a longer one fills all 101 and is refused below.
    // Trying for that byte also brings an honest stream to its end, where libzip compares the CRC.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(declared) + 1);
    std::size_t got = 0;
    std::string problem;
    // A single fread may deliver less than asked, so reading goes on until the end, an error or a
    // full buffer.
    while (got < bytes.size()) {
        const zip_int64_t n = z.fread(file, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            // Taken while the file is open, since the text belongs to the handle closed below.
            problem = fmt::format("is damaged ({})", z.file_strerror(file));
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    z.fclose(file);
    if (!problem.empty()) return fail(problem);
    // Reading stopped at declared + 1, so the true length of an overlong stream is unknown and the
    // message says only "more than".
    if (got != declared)
        return fail(got > declared ? fmt::format("holds more than its declared {} bytes", declared)
                                   : fmt::format("holds {} bytes, not its declared {}", got, declared));
    // Drops the spare byte.
    bytes.resize(got);
    return EntryReadResult{true, std::move(bytes), {}};
}

}  // namespace engine::bundle
