/*
 * Walks the central directory of a zip held in memory and copies out each entry's name, flags,
 * method and sizes. It finds the end record by searching backwards, takes the directory's place
 * and entry count from it, and then steps from header to header. Each offset is checked against
 * the bounds before it is read, and the first failure sets error and ends the walk.
 */
#include "engine/bundle/raw_directory.h"

#include <fmt/format.h>

namespace engine::bundle {
namespace {

// Zip numbers are stored low byte first, so this one stands in the file as 50 4b 05 06.
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t entry_signature = 0x02014b50;
constexpr std::size_t end_record_bytes = 22;
constexpr std::size_t entry_header_bytes = 46;
constexpr std::size_t max_comment_bytes = 0xffff;

// There is no bounds check here or in u32: a caller must first make sure that the 2 or 4 bytes
// from at lie inside the span.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

}  // namespace

RawDirectory read_raw_directory(std::span<const std::uint8_t> zip) {
    RawDirectory out;
    if (zip.size() < end_record_bytes) {
        out.error = "is too short for a zip archive";
        return out;
    }
    // The end record is the last one whose comment reaches exactly to the end of the file.
    std::size_t end = std::string::npos;
    // The comment length is a 16-bit field, so the record starts at most 22 + 65535 = 65557 bytes
    // before the end of the file.
    const std::size_t lowest = zip.size() > end_record_bytes + max_comment_bytes
                                   ? zip.size() - end_record_bytes - max_comment_bytes
                                   : 0;
    // at starts one too high and is lowered in the test itself, so the body sees size - 22 down to
    // lowest, inclusive, without an unsigned index going below 0. A 22-byte file starts at 1 and
    // tries offset 0 once.
    for (std::size_t at = zip.size() - end_record_bytes + 1; at-- > lowest;) {
        if (u32(zip, at) == end_signature && at + end_record_bytes + u16(zip, at + 20) == zip.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) {
        out.error = "has no zip end record";
        return out;
    }
    const std::uint32_t count = u16(zip, end + 10);
    const std::uint32_t size = u32(zip, end + 12);
    const std::uint32_t offset = u32(zip, end + 16);
    if (count == 0xffff || size == 0xffffffff || offset == 0xffffffff) {
        out.error = "uses a zip64 directory, which bundles never need";
        return out;
    }
    // Added in 64 bits, because in 32 bits an offset of 0xfffffff0 and a size of 0x20 would wrap
    // to 16 and pass.
    if (static_cast<std::uint64_t>(offset) + size > end) {
        out.error = "has a directory that runs past its end record";
        return out;
    }
    std::size_t at = offset;
    const std::size_t stop = static_cast<std::size_t>(offset) + size;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + entry_header_bytes > stop || u32(zip, at) != entry_signature) {
            // Entries read before the broken one stay in out, so error has to be looked at before
            // entries is used.
            out.error = fmt::format("has a broken directory at entry {}", i);
            return out;
        }
        const std::size_t name_bytes = u16(zip, at + 28);
        const std::size_t next = at + entry_header_bytes + name_bytes + u16(zip, at + 30) + u16(zip, at + 32);
        if (next > stop) {
            out.error = fmt::format("has a broken directory at entry {}", i);
            return out;
        }
        RawDirectoryEntry& entry = out.entries.emplace_back();
        entry.name.assign(reinterpret_cast<const char*>(zip.data() + at + entry_header_bytes), name_bytes);
        entry.flags = u16(zip, at + 8);
        entry.method = u16(zip, at + 10);
        entry.compressed_size = u32(zip, at + 20);
        entry.size = u32(zip, at + 24);
        at = next;
    }
    return out;
}

}  // namespace engine::bundle
