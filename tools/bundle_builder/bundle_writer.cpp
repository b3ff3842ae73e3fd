/*
 * Packs named byte buffers into a zip archive held in memory and returns its bytes, or a reason
 * for failing. The names are sorted and checked before libzip is touched, then each file is added
 * with the same timestamp, mode and compression level, so neither the caller's order nor the clock
 * affects the result. libzip writes the archive into a buffer source when it is closed, and drain
 * reads that source back afterwards.
 */
#include "tools/bundle_builder/bundle_writer.h"

#include "engine/bundle/entry_name.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>

namespace tools {
namespace {

// 1980-01-01 00:00:00 in DOS form, set directly: a time_t would go through the local time zone.
constexpr zip_uint16_t fixed_dos_time = 0;
// The fields are years since 1980 from bit 9, the month from bit 5 and the day below, which gives
// 33.
constexpr zip_uint16_t fixed_dos_date = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint32_t regular_file_mode = 0100644u;

BundleBytes failure(std::string why) { return BundleBytes{false, {}, std::move(why)}; }

// Reads back everything written into an in-memory source.
BundleBytes drain(zip_source_t* source) {
    if (zip_source_open(source) != 0) return failure("cannot reopen the written archive");
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    // Declared outside the loop because its last value tells the end of the data (0) from a read
    // error (negative).
    zip_int64_t n;
    while ((n = zip_source_read(source, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    zip_source_close(source);
    if (n < 0) return failure("cannot read back the written archive");
    return BundleBytes{true, std::move(bytes), {}};
}

}  // namespace

BundleBytes write_bundle(std::vector<BundleFile> files) {
    // libzip writes nothing at all for an archive left empty.
    if (files.empty()) return failure("a bundle needs at least one file");
    // Sorting also brings equal names together, so comparing neighbours below finds every
    // duplicate.
    std::sort(files.begin(), files.end(), [](const BundleFile& a, const BundleFile& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::string why = engine::bundle::entry_name_problem(files[i].name); !why.empty())
            return failure(fmt::format("entry name '{}' {}", files[i].name, why));
        if (i > 0 && files[i].name == files[i - 1].name)
            return failure(fmt::format("entry name '{}' is given twice", files[i].name));
    }

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    if (!zip) {
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        // A failed open does not take over the source, so it is still ours to free.
        if (target) zip_source_free(target);
        return failure("cannot start an archive: " + why);
    }
    zip_error_fini(&error);
    zip_source_keep(target);  // outlives zip_close, which writes into it

    for (const BundleFile& file : files) {
        // The final 0 means libzip neither frees nor copies the bytes. It reads them in zip_close,
        // so files must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(zip, file.bytes.data(), file.bytes.size(), 0);
        const zip_int64_t index = data ? zip_file_add(zip, file.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the source only once zip_file_add has succeeded.
            if (data) zip_source_free(data);
            // Copied first, because the message belongs to the archive that zip_discard destroys.
            std::string why = zip_strerror(zip);
            zip_discard(zip);
            // zip_discard gave up the archive's reference to target; this gives up the one taken
            // by zip_source_keep.
            zip_source_free(target);
            return failure(fmt::format("cannot add '{}': {}", file.name, why));
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(zip, i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(zip, i, fixed_dos_time, fixed_dos_date, 0) != 0 ||
            zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, regular_file_mode << 16) != 0) {
            std::string why = zip_strerror(zip);
            zip_discard(zip);
            zip_source_free(target);
            return failure(fmt::format("cannot set up '{}': {}", file.name, why));
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(zip) != 0) {
        std::string why = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(target);
        return failure("cannot write the archive: " + why);
    }
    BundleBytes out = drain(target);
    zip_source_free(target);
    return out;
}

}  // namespace tools
