/*
 * Keeps bundles on disk as one file per name and hash. store checks the bytes, writes them to a
 * part file, renames that into place and then clears out the other copies of the name; load reads
 * a file back and hashes it again before handing it out. The hash in the file name is what ties
 * the two together: it says what the content must be, so no separate index is kept. Failures come
 * back as results, and load also logs damaged copies.
 */
#include "engine/cache/bundle_cache.h"

#include "engine/bundle/bundle_limits.h"
#include "engine/bundle/manifest.h"
#include "engine/log/log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine::cache {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view part_suffix = ".part";

// Owns one file descriptor and closes it on leaving the scope, so the early returns in load and
// store leak nothing. Copying is deleted because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool close_checked() {
        const int fd = fd_;
        // Cleared before the close, so the destructor does not close again even when this close
        // fails; by then the number may belong to another file.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string errno_text() { return std::strerror(errno); }

// write may take fewer bytes than it is offered, so the loop goes on from where the last call
// stopped. A call interrupted by a signal is repeated. An empty span succeeds without a write.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Syncing a file does not guarantee that its directory entry has reached the disk; the folder
// needs an fsync of its own for a rename or a new subfolder to survive a crash.
bool sync_folder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// Reads at most `limit` + 1 bytes, so an oversized file is seen without reading it all.
std::optional<std::vector<std::uint8_t>> read_bounded(int fd, std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Oversized content is returned rather than nothing, so load can tell a file that is too
        // large from one that cannot be read.
        if (bytes.size() > limit) return bytes;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BundleCache::load(std::string_view name, const bundle::ContentHash& hash,
                                                           std::uint64_t expected_size) {
    if (!bundle::is_bundle_name(name) || hash.is_zero()) return std::nullopt;
    const fs::path file = folder_ / std::string(name) / hash.to_hex();
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file is the ordinary cache miss and stays silent. Other failures are logged,
        // and the file is left where it is.
        if (errno != ENOENT) log::error("cached bundle {} cannot be opened: {}", file.string(), errno_text());
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> bytes = read_bounded(fd.get(), bundle::max_bundle_bytes);
    std::string problem;
    if (!bytes)
        problem = "cannot be read: " + errno_text();
    else if (bytes->size() > bundle::max_bundle_bytes)
        problem = fmt::format("is larger than {} bytes", bundle::max_bundle_bytes);
    else if (!bundle::same_hash(bundle::hash_bytes(*bytes), hash))
        problem = "does not match its hash";
    // The errno text is already inside problem, since the removal may change errno. With the
    // damaged copy gone, the next load is a plain miss.
    if (!problem.empty()) {
        std::error_code ignored;
        fs::remove(file, ignored);
        log::error("cached bundle {} {}; removed", file.string(), problem);
        return std::nullopt;
    }
    // A copy that matches its hash is good; a size that disagrees is the asker's mistake.
    if (expected_size && bytes->size() != expected_size) return std::nullopt;
    return bytes;
}

CacheResult BundleCache::store(std::string_view name, const bundle::ContentHash& hash,
                               std::span<const std::uint8_t> bytes) {
    auto fail = [&](std::string why) {
        return CacheResult{false, fmt::format("bundle '{}' not cached: {}", name, why)};
    };
    if (!bundle::is_bundle_name(name)) return fail("not a valid bundle name");
    if (hash.is_zero() || !bundle::same_hash(bundle::hash_bytes(bytes), hash)) return fail("its bytes do not match its hash");

    const fs::path dir = folder_ / std::string(name);
    std::error_code ec;
    // Noted before the folder is created, because afterwards a new one looks like an old one. The
    // sync step below uses it to decide whether the parent needs a sync too.
    const bool new_dir = !fs::is_directory(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) return fail(fmt::format("cannot create {}: {}", dir.string(), ec.message()));
    // The calls above follow links, so a link to a folder would pass as a folder and the bundle
    // would be written wherever it points.
    if (fs::is_symlink(dir)) return fail(fmt::format("{} is a symbolic link", dir.string()));

    const std::string hex = hash.to_hex();
    const fs::path part = dir / (hex + std::string(part_suffix));
    const fs::path final_path = dir / hex;
    ::unlink(part.c_str());  // a stale one from a crash, or a planted link
    {
        // O_EXCL makes the open fail if something has appeared under this name since the unlink,
        // instead of writing into it.
        Fd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.get() < 0) return fail(fmt::format("cannot create {}: {}", part.string(), errno_text()));
        // The order matters: the data must be on disk before the rename, or a crash could leave
        // the final name on an incomplete file. close is checked too, as some file systems report
        // a write error only there.
        if (!write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close_checked()) {
            // Saved first because unlink can overwrite errno.
            const std::string why = errno_text();
            ::unlink(part.c_str());
            return fail(fmt::format("cannot write {}: {}", part.string(), why));
        }
    }
    if (::rename(part.c_str(), final_path.c_str()) != 0) {
        const std::string why = errno_text();
        ::unlink(part.c_str());
        return fail(fmt::format("cannot rename into {}: {}", final_path.string(), why));
    }
    if (!sync_folder(dir) || (new_dir && !sync_folder(folder_)))
        return fail(fmt::format("cannot sync {}: {}", dir.string(), errno_text()));

    // The new copy is in place: older copies and leftovers may go.
    std::vector<fs::path> old;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename() != hex) old.push_back(entry.path());
    // Paths are gathered first and removed afterwards, as deleting during the iteration leaves it
    // open what the iterator still returns. A failed removal does not fail the store; the next
    // store of this name tries again.
    for (const fs::path& path : old) fs::remove(path, ec);
    return CacheResult{true, {}};
}

std::vector<bundle::ContentHash> BundleCache::cached(std::string_view name) const {
    std::vector<bundle::ContentHash> out;
    if (!bundle::is_bundle_name(name)) return out;
    std::error_code ec;
    // A missing folder sets ec and yields no entries, so the result is empty. Part files drop out
    // because parse_hash takes exactly 32 hex digits.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / std::string(name), ec))
        if (auto hash = bundle::parse_hash(entry.path().filename().string())) out.push_back(*hash);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
    return out;
}

}  // namespace engine::cache
