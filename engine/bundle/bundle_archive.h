#pragma once
// A bundle: a zip archive read from memory with libzip. Entries are read into memory on demand and
// never extracted to disk.
//
// Contract
// - open() checks the whole directory before anything is read: garbage, too many entries, bad or
//   duplicate names, encrypted or unknown compression, declared sizes over the limits or beyond
//   what deflate can produce from the stored bytes. Each refusal is one line naming the entry.
//   It reads the directory itself; libzip then checks the archive's consistency (local headers
//   against the directory), at open() or, with ZipCheck::at_first_read, at the first read(), so
//   that opening loads no libzip: an archive only that check refuses then fails every read().
// - read() never trusts the declared size: it reads at most that many bytes plus one, so a stream
//   that inflates to more (a bomb) or to less (a lie) is refused, as is a CRC mismatch.
// - Not thread-safe; one archive per thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::bundle {

struct BundleEntry {
    std::string name;
    std::uint64_t size = 0;  // declared uncompressed size (checked again by read())
};

struct [[nodiscard]] BundleOpenResult;
struct [[nodiscard]] EntryReadResult;

// When libzip's consistency check of the whole archive runs. A download is checked whole before
// it is kept; a bundle file handed to a run (--bundle) may wait for its first entry read, so that
// a run that reads none never loads libzip (and the libcrypto it brings).
enum class ZipCheck { at_open, at_first_read };

class BundleArchive {
public:
    // `label` names the bundle in error lines ("bundle 'gameplay'").
    static BundleOpenResult open(std::vector<std::uint8_t> bytes, std::string_view label,
                                 ZipCheck check = ZipCheck::at_open);

    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;
    ~BundleArchive();

    const std::vector<BundleEntry>& entries() const { return entries_; }  // in archive order
    bool contains(std::string_view name) const;
    EntryReadResult read(std::string_view name) const;

private:
    struct Impl;
    explicit BundleArchive(std::unique_ptr<Impl> impl, std::vector<BundleEntry> entries);
    std::unique_ptr<Impl> impl_;
    std::vector<BundleEntry> entries_;
};

// `archive` is null exactly when `error` is set.
struct [[nodiscard]] BundleOpenResult {
    std::unique_ptr<BundleArchive> archive;
    std::string error;
    explicit operator bool() const { return archive != nullptr; }
};

struct [[nodiscard]] EntryReadResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
    explicit operator bool() const { return ok; }
};

}  // namespace engine::bundle
