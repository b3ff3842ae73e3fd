#include "engine/bundle/bundle_archive.h"

#include "engine/bundle/bundle_limits.h"
#include "engine/bundle/entry_name.h"
#include "engine/bundle/raw_directory.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace engine::bundle {

struct BundleArchive::Impl {
    std::vector<std::uint8_t> bytes;  // libzip reads from here for the archive's whole life
    zip_t* zip = nullptr;
    std::string label;
    std::unordered_map<std::string, zip_uint64_t> index_of;
    ~Impl() {
        if (zip) zip_discard(zip);
    }
};

namespace {

// The directory check of one entry; empty when it may be read.
std::string entry_problem(const zip_stat_t& st) {
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD))
        return "has no size or compression in the directory";
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return "is encrypted";
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
        return fmt::format("uses compression method {}, not stored or deflate", st.comp_method);
    if (st.size > max_entry_bytes)
        return fmt::format("declares {} bytes, over the limit of {}", st.size, max_entry_bytes);
    if (st.comp_method == ZIP_CM_STORE && st.comp_size != st.size)
        return fmt::format("is stored but declares {} bytes in {} stored", st.size, st.comp_size);
    if (st.comp_method == ZIP_CM_DEFLATE && st.size > (st.comp_size + 1) * max_compression_ratio)
        return fmt::format("declares {} bytes from {} compressed, more than deflate can produce", st.size,
                           st.comp_size);
    return {};
}

}  // namespace

BundleArchive::BundleArchive(std::unique_ptr<Impl> impl, std::vector<BundleEntry> entries)
    : impl_(std::move(impl)), entries_(std::move(entries)) {}

BundleArchive::~BundleArchive() = default;

BundleOpenResult BundleArchive::open(std::vector<std::uint8_t> bytes, std::string_view label) {
    auto fail = [&](std::string why) { return BundleOpenResult{nullptr, fmt::format("{}: {}", label, why)}; };
    if (bytes.size() > max_bundle_bytes)
        return fail(fmt::format("is {} bytes, over the limit of {}", bytes.size(), max_bundle_bytes));
    if (bytes.empty()) return fail("is empty, not a zip archive");

    RawDirectory raw = read_raw_directory(bytes);
    if (!raw.error.empty()) return fail(raw.error);
    if (raw.names.size() > max_entries)
        return fail(fmt::format("holds {} entries, over the limit of {}", raw.names.size(), max_entries));

    std::unordered_map<std::string_view, int> seen;
    for (const std::string& name : raw.names) {
        if (std::string why = entry_name_problem(name); !why.empty())
            return fail(fmt::format("entry '{}' has a bad name: it {}", printable_name(name), why));
        if (++seen[name] > 1) return fail(fmt::format("entry '{}' appears twice", name));
    }

    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->label = std::string(label);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error);
    if (!source) {
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail("cannot be read: " + why);
    }
    impl->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!impl->zip) {
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        return fail("is not a valid zip archive (" + why + ")");
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(impl->zip, 0);
    if (count < 0 || static_cast<std::size_t>(count) != raw.names.size())
        return fail("has a directory that does not match its entry count");

    std::vector<BundleEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(impl->zip, i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(fmt::format("entry {} cannot be read ({})", i, zip_strerror(impl->zip)));
        std::string name = std::move(raw.names[static_cast<std::size_t>(i)]);
        if (std::string why = entry_problem(st); !why.empty()) return fail(fmt::format("entry '{}' {}", name, why));
        total += st.size;
        if (total > max_total_entry_bytes)
            return fail(fmt::format("entries declare more than {} bytes in all", max_total_entry_bytes));
        impl->index_of.emplace(name, i);
        entries.push_back(BundleEntry{std::move(name), st.size});
    }
    return BundleOpenResult{std::unique_ptr<BundleArchive>(new BundleArchive(std::move(impl), std::move(entries))),
                            {}};
}

bool BundleArchive::contains(std::string_view name) const { return impl_->index_of.contains(std::string(name)); }

EntryReadResult BundleArchive::read(std::string_view name) const {
    auto fail = [&](std::string why) {
        return EntryReadResult{false, {}, fmt::format("{}: entry '{}' {}", impl_->label, printable_name(name), why)};
    };
    const auto found = impl_->index_of.find(std::string(name));
    if (found == impl_->index_of.end()) return fail("is not in the bundle");
    const zip_uint64_t index = found->second;
    const std::uint64_t declared = entries_[static_cast<std::size_t>(index)].size;

    zip_file_t* file = zip_fopen_index(impl_->zip, index, 0);
    if (!file) return fail(fmt::format("cannot be opened ({})", zip_strerror(impl_->zip)));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(declared) + 1);
    std::size_t got = 0;
    std::string problem;
    while (got < bytes.size()) {
        const zip_int64_t n = zip_fread(file, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            problem = fmt::format("is damaged ({})", zip_file_strerror(file));
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    zip_fclose(file);
    if (!problem.empty()) return fail(problem);
    if (got != declared)
        return fail(got > declared ? fmt::format("holds more than its declared {} bytes", declared)
                                   : fmt::format("holds {} bytes, not its declared {}", got, declared));
    bytes.resize(got);
    return EntryReadResult{true, std::move(bytes), {}};
}

}  // namespace engine::bundle
