/*
 * Builds a zip archive in memory. The helpers turn content into entries with a correct size and
 * CRC, which a test may then alter before passing them to make_zip. That function writes a local
 * header, name and data for each entry while collecting the matching directory records, then
 * appends the directory and the end record.
 */
#pragma once
// Writes zip archives byte by byte, with every field under the test's control, so that archives
// which lie (sizes, CRCs, names) can be made. No checks: that is the point.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct RawEntry {
    std::string name;
    std::vector<std::uint8_t> data;  // as stored (already compressed for deflate)
    std::uint16_t method = 0;        // 0 stored, 8 deflate
    // The size after unpacking, as the headers will claim it. The compressed size has no field
    // here: make_zip takes it from data.size().
    std::uint32_t declared_size = 0;
    std::uint32_t crc = 0;
};

inline std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The CRC is taken over the unpacked content, as zip requires, also for deflated entries. Empty
// content gives 0.
inline std::uint32_t crc_of(const std::vector<std::uint8_t>& b) {
    return static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
}

inline RawEntry stored(std::string name, const std::vector<std::uint8_t>& content) {
    return {std::move(name), content, 0, static_cast<std::uint32_t>(content.size()), crc_of(content)};
}

inline RawEntry deflated(std::string name, const std::vector<std::uint8_t>& content) {
    z_stream z{};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // trailer, which is the form zip method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so one deflate call with Z_FINISH can write the
    // whole stream; the buffer is then cut to total_out.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(content.size())));
    z.next_in = const_cast<Bytef*>(content.data());
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return {std::move(name), out, 8, static_cast<std::uint32_t>(content.size()), crc_of(content)};
}

// A count_field of 0 means the real number of entries. Another value goes into both count fields
// of the end record: two entries with count_field 5 make an archive that claims five.
inline std::vector<std::uint8_t> make_zip(const std::vector<RawEntry>& entries, std::uint16_t count_field = 0) {
    std::vector<std::uint8_t> out, directory;
    // Zip numbers are little endian, low byte first: 0x0314 is written as 0x14, 0x03. Higher bits
    // of v are dropped.
    auto put16 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::vector<std::uint8_t>& b, std::uint32_t v) {
        put16(b, v & 0xffff);
        put16(b, v >> 16);
    };
    // These fields have the same order in the local header and in the directory record. Sharing
    // them means that an altered size or CRC shows up the same in both places.
    auto common = [&](std::vector<std::uint8_t>& b, const RawEntry& e) {
        put16(b, 20);  // version needed
        put16(b, 0);   // flags
        put16(b, e.method);
        put16(b, 0);       // time
        put16(b, 0x21);    // date: 1980-01-01
        put32(b, e.crc);
        put32(b, static_cast<std::uint32_t>(e.data.size()));
        put32(b, e.declared_size);
        put16(b, static_cast<std::uint32_t>(e.name.size()));
        put16(b, 0);  // extra
    };
    for (const RawEntry& e : entries) {
        // Taken before the local header is written, because the directory record must point at the
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        common(out, e);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
        put32(directory, 0x02014b50);
        put16(directory, 0x0314);  // made by: Unix
        common(directory, e);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        // The upper 16 bits hold the Unix mode: a regular file with permissions 644.
        put32(directory, 0100644u << 16);
        put32(directory, offset);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    // Must be read before the directory is appended, or it would give the directory's end instead
    // of its start.
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    const std::uint32_t count = count_field ? count_field : static_cast<std::uint32_t>(entries.size());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

}  // namespace test
