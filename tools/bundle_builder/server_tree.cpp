/*
 * Turns the JSON bundle list into files on disk. The list is read and checked in full first; then
 * each bundle in turn is gathered, zipped, written and hashed, and last come the manifest bundle,
 * which needs those hashes and sizes, and Version.txt. The helpers return a string that is empty
 * on success and otherwise gives the reason, which build_server_tree hands on as its error. The
 * first failure ends the run and leaves the files written before it in place.
 */
#include "tools/bundle_builder/server_tree.h"

#include "engine/bundle/bundle_limits.h"
#include "engine/bundle/content_hash.h"
#include "engine/bundle/entry_name.h"
#include "engine/bundle/manifest.h"
#include "tools/bundle_builder/bundle_writer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace tools {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<BundleFile>;

// The size is asked for before the file is opened, so an oversized file is refused without being
// loaded; one of exactly max_entry_bytes still passes. The bundle list is read through here too,
// so the same limit holds for it.
std::string read_file(const fs::path& path, std::vector<std::uint8_t>& out) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return fmt::format("cannot read {}: {}", path.string(), ec.message());
    if (size > engine::bundle::max_entry_bytes) return fmt::format("{} is over the entry limit", path.string());
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has the fail bit set without the eof bit, and is reported
    // here.
    if (!in.good() && !in.eof()) return fmt::format("cannot read {}", path.string());
    return {};
}

std::string write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; the stream is
    // tested after this for that reason.
    out.close();
    if (!out) return fmt::format("cannot write {}", path.string());
    return {};
}

// Adds one content file under its relative name; symbolic links could lead out of the folder.
std::string add_file(const fs::path& content_dir, const std::string& name, std::set<std::string>& seen, Files& files) {
    const fs::path path = content_dir / name;
    // Must come before the next test: is_regular_file follows links and would accept a link to a
    // file.
    if (fs::is_symlink(path)) return fmt::format("{} is a symbolic link", path.string());
    if (!fs::is_regular_file(path)) return fmt::format("{} is not a file", path.string());
    // The set spans all items of one bundle, so a file named by itself and again through its
    // folder is caught: "scenes/1.json" together with "scenes/" fails.
    if (!seen.insert(name).second) return fmt::format("'{}' is listed twice", name);
    BundleFile file{name, {}};
    if (std::string why = read_file(path, file.bytes); !why.empty()) return why;
    files.push_back(std::move(file));
    return {};
}

std::string add_item(const fs::path& content_dir, std::string item, std::set<std::string>& seen, Files& files) {
    // The slash only marks a folder and is cut off before the name check, so "scenes/levels/" is
    // checked and joined as "scenes/levels".
    const bool folder = !item.empty() && item.back() == '/';
    if (folder) item.pop_back();
    // Checked before the item is joined to content_dir, because joining an absolute path with '/'
    // would drop content_dir altogether.
    if (std::string why = engine::bundle::entry_name_problem(item); !why.empty())
        return fmt::format("the list entry '{}' {}", item, why);
    if (!folder) return add_file(content_dir, item, seen, files);

    const fs::path root = content_dir / item;
    if (fs::is_symlink(root) || !fs::is_directory(root)) return fmt::format("{} is not a folder", root.string());
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code the iterator does not throw: a failed step ends the loop, and the test of
    // ec after it tells that from a normal end.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // A link anywhere below the folder fails the whole build instead of being skipped. Names
        // are taken relative to content_dir, not to the listed folder, and generic_string gives
        // '/' on Windows as well.
        if (it->is_symlink()) return fmt::format("{} is a symbolic link", it->path().string());
        if (it->is_regular_file()) names.push_back(fs::relative(it->path(), content_dir).generic_string());
    }
    if (ec) return fmt::format("cannot list {}: {}", root.string(), ec.message());
    // Directory order is unspecified; sorting makes the order of adding, and so the first problem
    // reported, the same on each machine.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (std::string why = add_file(content_dir, name, seen, files); !why.empty()) return why;
    return {};
}

std::string read_list(const fs::path& list_file, std::map<std::string, std::vector<std::string>>& list) {
    std::vector<std::uint8_t> text;
    if (std::string why = read_file(list_file, text); !why.empty()) return why;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fmt::format("{} is not a JSON object of bundle names", list_file.string());
    for (const auto& [name, items] : doc.items()) {
        // The two fixed names are reserved because the manifest bundle and Version.txt are written
        // later into the same folder and would overwrite such a bundle.
        if (!engine::bundle::is_bundle_name(name) || name == engine::bundle::manifest_bundle_name ||
            name == "Version.txt")
            return fmt::format("{}: '{}' cannot be a bundle name", list_file.string(), name);
        if (!items.is_array() || items.empty())
            return fmt::format("{}: bundle '{}' needs a list of paths", list_file.string(), name);
        for (const auto& item : items) {
            if (!item.is_string()) return fmt::format("{}: bundle '{}' lists a non-string", list_file.string(), name);
            list[name].push_back(item.get<std::string>());
        }
    }
    if (list.empty()) return fmt::format("{} names no bundle", list_file.string());
    return {};
}

}  // namespace

ServerTreeResult build_server_tree(const ServerTreeRequest& request) {
    auto fail = [](std::string why) { return ServerTreeResult{false, std::move(why), {}}; };
    std::map<std::string, std::vector<std::string>> list;
    if (std::string why = read_list(request.bundle_list, list); !why.empty()) return fail(why);
    // Like the list check above, this runs before the output folder is created, so bad input
    // leaves the disk untouched.
    if (request.version_text.find_first_of("\r\n") != std::string::npos) return fail("the version is not one line");

    std::error_code ec;
    fs::create_directories(request.out_dir, ec);
    if (ec) return fail(fmt::format("cannot create {}: {}", request.out_dir.string(), ec.message()));

    engine::bundle::Manifest manifest;
    std::string summary;
    // The map yields the bundles sorted by name, which fixes the order of the manifest and the
    // summary. Files and seen start afresh for each bundle, so two bundles may hold the same file.
    for (const auto& [name, items] : list) {
        Files files;
        std::set<std::string> seen;
        for (const std::string& item : items)
            if (std::string why = add_item(request.content_dir, item, seen, files); !why.empty()) return fail(why);
        BundleBytes bundle = write_bundle(std::move(files));
        if (!bundle.ok) return fail(fmt::format("bundle '{}': {}", name, bundle.error));
        if (std::string why = write_file(request.out_dir / name, bundle.bytes); !why.empty()) return fail(why);
        // Hash and size are taken from the very bytes just written, so the manifest describes the
        // file on disk.
        const auto hash = engine::bundle::hash_bytes(bundle.bytes);
        manifest.bundles.push_back({name, hash, bundle.bytes.size()});
        summary += fmt::format("{} {} {}\n", name, hash.to_hex(), bundle.bytes.size());
    }

    const std::string document = engine::bundle::write_manifest(manifest);
    BundleBytes manifest_bundle =
        write_bundle({BundleFile{std::string(engine::bundle::manifest_asset_name),
                                 std::vector<std::uint8_t>(document.begin(), document.end())}});
    if (!manifest_bundle.ok) return fail("manifest bundle: " + manifest_bundle.error);
    const fs::path manifest_path = request.out_dir / std::string(engine::bundle::manifest_bundle_name);
    if (std::string why = write_file(manifest_path, manifest_bundle.bytes); !why.empty()) return fail(why);
    const std::string version = request.version_text + "\n";
    if (std::string why = write_file(request.out_dir / "Version.txt",
                                     std::span(reinterpret_cast<const std::uint8_t*>(version.data()), version.size()));
        !why.empty())
        return fail(why);
    return ServerTreeResult{true, {}, summary};
}

}  // namespace tools
