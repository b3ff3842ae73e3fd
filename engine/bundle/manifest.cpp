/*
 * Turns manifest text into a Manifest and back. parse_manifest first refuses oversized text, then
 * lets nlohmann::json build the document while LimitCheck watches the parser's events, and last
 * walks the result with read_document and read_entry. Those two return an empty string on success
 * and otherwise a phrase saying what is wrong; the first problem ends the read, and "manifest" is
 * put in front of it.
 */
#include "engine/bundle/manifest.h"

#include "engine/bundle/bundle_limits.h"
#include "engine/bundle/entry_name.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace engine::bundle {
namespace {

using nlohmann::json;

// Enforces the limits while the parser runs, so nothing past them is ever built.
struct LimitCheck {
    std::vector<std::set<std::string>> keys;  // keys seen in each open object
    std::string error;

    // Once error is set, later calls return false at once, so the first reason is the one
    // reported. Returning false makes the parser drop the value, but it reads on and does not
    // throw, which is why parse_manifest looks at error after a normal return too.
    bool operator()(int depth, json::parse_event_t event, json& parsed) {
        if (!error.empty()) return false;
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // The outermost object or array arrives with depth 0, so with a limit of 8 the
                // depths 0 to 7 pass and a ninth level is refused.
                if (static_cast<std::size_t>(depth) >= max_manifest_depth)
                    return fail(fmt::format("nests deeper than {} levels", max_manifest_depth));
                // Arrays push no set, so the back of keys belongs to the innermost open object.
                if (event == json::parse_event_t::object_start) keys.emplace_back();
                return true;
            case json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                return true;
            case json::parse_event_t::key: {
                const std::string& key = parsed.get_ref<const std::string&>();
                if (key.size() > max_manifest_string_bytes) return fail("has a key longer than the limit");
                // A json object holds one value per key, so a repeat can be noticed only while the
                // parser runs. The same key in two different objects is fine, as each has its own
                // set.
                if (keys.empty() || !keys.back().insert(key).second)
                    return fail(fmt::format("has the key \"{}\" twice in one object", printable_name(key)));
                return true;
            }
            case json::parse_event_t::value:
                if (parsed.is_string() && parsed.get_ref<const std::string&>().size() > max_manifest_string_bytes)
                    return fail(fmt::format("has a string longer than {} bytes", max_manifest_string_bytes));
                return true;
            case json::parse_event_t::array_end: return true;
        }
        return true;
    }
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
};

std::string only_keys(const json& object, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : object.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return key;
    return {};
}

// Fills entry field by field and stops at the first problem. Until the name has passed, a message
// can point to the bundle only by its index; after that it quotes the name unescaped, since
// is_bundle_name lets through nothing but printable ASCII.
std::string read_entry(const json& item, std::size_t index, ManifestEntry& entry) {
    if (!item.is_object()) return fmt::format("bundle {} is not an object", index);
    if (std::string extra = only_keys(item, {"name", "hash", "size"}); !extra.empty())
        return fmt::format("bundle {} has the unknown key \"{}\"", index, printable_name(extra));
    const auto name = item.find("name");
    if (name == item.end() || !name->is_string() || !is_bundle_name(name->get_ref<const std::string&>()))
        return fmt::format("bundle {} has no valid \"name\"", index);
    entry.name = name->get<std::string>();
    const auto hash = item.find("hash");
    std::optional<ContentHash> parsed;
    if (hash != item.end() && hash->is_string()) parsed = parse_hash(hash->get_ref<const std::string&>());
    if (!parsed) return fmt::format("bundle '{}' has no \"hash\" of 32 hex digits", entry.name);
    entry.hash = *parsed;
    const auto size = item.find("size");
    // Only an unsigned integer is a size; it is compared before it is converted.
    if (size == item.end() || !size->is_number_unsigned())
        return fmt::format("bundle '{}' has no \"size\" as a whole number of bytes", entry.name);
    // The parser stores -1 as a signed number and 5.0 as a float, and a whole number too large for
    // 64 bits becomes a float too, so none of them gets as far as this conversion.
    const std::uint64_t bytes = size->get<std::uint64_t>();
    if (bytes == 0 || bytes > max_bundle_bytes)
        return fmt::format("bundle '{}' has a size of {} bytes, outside 1 to {}", entry.name, bytes, max_bundle_bytes);
    entry.size = bytes;
    return {};
}

std::string read_document(const json& doc, Manifest& manifest) {
    if (!doc.is_object()) return "is not a JSON object";
    if (std::string extra = only_keys(doc, {"format", "bundles"}); !extra.empty())
        return fmt::format("has the unknown key \"{}\"", printable_name(extra));
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_unsigned() || format->get<std::uint64_t>() != manifest_format)
        return fmt::format("has no \"format\" of {}", manifest_format);
    const auto bundles = doc.find("bundles");
    if (bundles == doc.end() || !bundles->is_array()) return "has no \"bundles\" list";
    // Checked before the loop because the duplicate search below compares each entry with those
    // before it: 1024 entries cost at most 1024 * 1023 / 2 = 523776 name comparisons.
    if (bundles->size() > max_manifest_bundles)
        return fmt::format("lists {} bundles, over the limit of {}", bundles->size(), max_manifest_bundles);
    for (std::size_t i = 0; i < bundles->size(); ++i) {
        ManifestEntry entry;
        if (std::string why = read_entry((*bundles)[i], i, entry); !why.empty()) return why;
        // The entry is looked up before it is added; the other way round it would find itself.
        if (manifest.find(entry.name)) return fmt::format("lists the bundle '{}' twice", entry.name);
        manifest.bundles.push_back(std::move(entry));
    }
    return {};
}

}  // namespace

// The pointer refers into bundles, so adding or removing entries can leave it dangling. Names are
// compared exactly, including case.
const ManifestEntry* Manifest::find(std::string_view name) const {
    for (const ManifestEntry& entry : bundles)
        if (entry.name == name) return &entry;
    return nullptr;
}

bool is_bundle_name(std::string_view name) {
    // Refusing a leading '.' rules out "." and "..", and the set below has no '/', so a name is
    // always a single path part.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

ManifestResult parse_manifest(std::string_view text) {
    auto fail = [](std::string why) { return ManifestResult{std::nullopt, fmt::format("manifest {}", why)}; };
    if (text.size() > max_manifest_bytes)
        return fail(fmt::format("is {} bytes, over the limit of {}", text.size(), max_manifest_bytes));
    LimitCheck check;
    json doc;
    try {
        // The parser takes its callback by value. std::ref makes it call this very object; with a
        // plain copy, check.error would stay empty here.
        doc = json::parse(text.begin(), text.end(), std::ref(check));
    } catch (const json::exception& e) {
        // A limit that was hit before the syntax error is the earlier problem, so it is reported
        // instead.
        return fail(check.error.empty() ? fmt::format("is not valid JSON ({})", e.what()) : check.error);
    }
    if (!check.error.empty()) return fail(check.error);
    // Entries are collected in a local, so a document refused halfway through hands out no partial
    // list.
    Manifest manifest;
    if (std::string why = read_document(doc, manifest); !why.empty()) return fail(why);
    return ManifestResult{std::move(manifest), {}};
}

std::string write_manifest(const Manifest& manifest) {
    std::vector<const ManifestEntry*> sorted;
    for (const ManifestEntry& entry : manifest.bundles) sorted.push_back(&entry);
    // Sorting pointers leaves the caller's manifest in its own order and copies no entries.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    json bundles = json::array();
    for (const ManifestEntry* entry : sorted)
        bundles.push_back(json{{"name", entry->name}, {"hash", entry->hash.to_hex()}, {"size", entry->size}});
    return json{{"format", manifest_format}, {"bundles", std::move(bundles)}}.dump(2) + "\n";
}

}  // namespace engine::bundle
