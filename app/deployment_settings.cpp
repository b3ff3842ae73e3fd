/*
 * Builds the deployment addresses of the app from a settings document and lets command-line
 * options replace them. read_deployment checks the document's shape, then its keys, then each
 * value, and composes the store pages from the site's root and percent-encoded names.
 * apply_overrides works on the finished result and checks replacements as full addresses. Both
 * send the asset server's address through asset_server_address, and both stop at the first
 * problem, leaving its description in error.
 */
#include "app/deployment_settings.h"

#include "engine/platform/web_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <tuple>

namespace app {

namespace {

constexpr std::size_t max_name_length = 255;  // the stores' own limits are lower

// An Android package name: two or more dot-separated parts, each a letter then letters,
// digits or underscores.
bool is_package_name(std::string_view id) {
    if (id.empty() || id.size() > max_name_length) return false;
    int parts = 0;
    std::size_t start = 0;
    // The <= matters: after a trailing dot start equals id.size(), and the extra round finds an
    // empty part and refuses the name. For "a.b" the rounds see "a" and "b", then start is 4 and
    // the loop ends with 2 parts.
    while (start <= id.size()) {
        const auto dot = std::min(id.find('.', start), id.size());
        const std::string_view part = id.substr(start, dot - start);
        if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0])) ||
            !std::all_of(part.begin(), part.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            return false;
        ++parts;
        start = dot + 1;
    }
    return parts >= 2;
}

// Lengths are in bytes. The cast keeps the bytes of non-ASCII UTF-8 letters at 0x80 and above; as
// signed chars they would be negative and look like control characters.
bool is_store_name(std::string_view name) {
    return !name.empty() && name.size() <= max_name_length &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A web address of a site's root: nothing after the host but an optional '/'.
bool is_site(const std::string& url, std::string& why) {
    if (!engine::is_web_address(url, why)) return false;
    // Relies on the check above for the "//" to be present. The search then begins at the host, so
    // the slashes of the scheme are not mistaken for a path.
    const auto host_start = url.find("//") + 2;
    const auto after_host = url.find_first_of("/?#", host_start);
    if (after_host != std::string::npos && url.substr(after_host) != "/") {
        why = "expected the store's address alone, without a path, query or fragment";
        return false;
    }
    return true;
}

// Borrows the settings and the error string. The pointers text returns point into the document, so
// they hold as long as it is neither changed nor destroyed.
struct Reader {
    const engine::Value& pages;
    std::string prefix;  // "settings.json: pages."
    std::string& error;

    const std::string* text(std::string_view key) {
        const engine::Value* v = pages.find(key);
        if (!v || !v->is_string()) {
            error = prefix + std::string(key) + ": expected a string, found " + (v ? v->kind_name() : "nothing");
            return nullptr;
        }
        return &v->as_string();
    }
    bool fail(std::string_view key, const std::string& why, const std::string& value) {
        error = prefix + std::string(key) + ": " + why + ", found " + engine::quoted_address(value);
        return false;
    }
};

}  // namespace

// Encodes byte by byte, so a UTF-8 letter becomes several %XX groups. "A B&C" gives "A%20B%26C".
// '%' is encoded as well, so encoding a text twice changes its meaning.
std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::optional<std::string> asset_server_address(std::string_view value, const std::filesystem::path& content_dir,
                                                std::string& why) {
    std::string url(value);
    if (url.empty()) {
        why = "the address is empty";
        return std::nullopt;
    }
    // Added before the checks, so the length limit applies to the address as it will be returned.
    if (!url.ends_with('/')) url += '/';
    if (url.starts_with("http:") || url.starts_with("https:")) {
        if (!engine::is_web_address(url, why)) return std::nullopt;
        return url;
    }
    if (url.starts_with("file:")) {
        if (!url.starts_with("file:///") || url.size() > engine::max_web_address_length ||
            std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
            why = "expected file:///absolute/path/ without spaces or control characters";
            return std::nullopt;
        }
        return url;
    }
    const std::filesystem::path relative(value);
    // The search for ':' catches the schemes not handled above, such as ftp:, which would
    // otherwise be taken for a folder name. Schemes are compared in lower case, so HTTP: is
    // refused here too.
    if (content_dir.empty() || relative.is_absolute() || url.find(':') != std::string::npos) {
        why = "expected an http:, https: or file: address";
        return std::nullopt;
    }
    // weakly_canonical resolves links and ".." in the path but does not require the folder to
    // exist.
    return folder_address(std::filesystem::weakly_canonical(std::filesystem::absolute(content_dir) / relative));
}

std::string folder_address(const std::filesystem::path& folder) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : folder.generic_string()) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::string_view("/-._~").find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    if (!out.ends_with('/')) out += '/';
    return out;
}

std::optional<game::Deployment> read_deployment(const engine::Value& doc, const std::string& file, std::string& error,
                                                const std::filesystem::path& content_dir) {
    static constexpr std::array<std::string_view, 4> keys = {"store", "package_id", "developer", "privacy"};
    const engine::Value* pages = doc.find("pages");
    if (!doc.is_object() || !pages || !pages->is_object()) {
        error = file + ": expected { \"pages\": { ... } }";
        return std::nullopt;
    }
    // Unknown keys are errors, so a misspelled one is reported under its own name instead of
    // merely as a missing value.
    for (const auto& [key, ignored] : doc.as_object())
        if (key != "pages" && key != "server_url") {
            error = file + ": unknown key '" + key + "'";
            return std::nullopt;
        }
    for (const auto& [key, ignored] : pages->as_object())
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            error = file + ": pages: unknown key '" + key + "'";
            return std::nullopt;
        }

    Reader r{*pages, file + ": pages.", error};
    // Each lookup runs only if the one before succeeded, which keeps the first error from being
    // overwritten. A non-null privacy therefore means all four are present.
    const std::string* store = r.text("store");
    const std::string* package = store ? r.text("package_id") : nullptr;
    const std::string* developer = package ? r.text("developer") : nullptr;
    const std::string* privacy = developer ? r.text("privacy") : nullptr;
    if (!privacy) return std::nullopt;

    std::string why;
    auto bad = [&](std::string_view key, const std::string& reason, const std::string& value) {
        r.fail(key, reason, value);
        return std::nullopt;
    };
    if (!is_site(*store, why)) return bad("store", why, *store);
    if (!is_package_name(*package)) return bad("package_id", "expected a package name such as com.example.game", *package);
    if (!is_store_name(*developer))
        return bad("developer", "expected a name of 1 to 255 bytes without control characters", *developer);
    if (!engine::is_web_address(*privacy, why)) return bad("privacy", why, *privacy);

    // server_url sits beside "pages", not in it, so it is read without the Reader and its prefix.
    const engine::Value* server = doc.find("server_url");
    if (!server || !server->is_string()) {
        error = file + ": server_url: expected a string, found " + (server ? server->kind_name() : "nothing");
        return std::nullopt;
    }
    auto server_url = asset_server_address(server->as_string(), content_dir, why);
    if (!server_url) {
        error = file + ": server_url: " + why + ", found " + engine::quoted_address(server->as_string());
        return std::nullopt;
    }

    // is_site allows nothing after the host but one '/', so removing one is enough to avoid a
    // double slash before "store".
    const std::string site = store->ends_with('/') ? store->substr(0, store->size() - 1) : *store;
    return game::Deployment{site + "/store/apps/details?id=" + percent_encode(*package),
                            site + "/store/apps/developer?id=" + percent_encode(*developer), *privacy,
                            std::move(*server_url)};
}

// Overrides are applied one at a time, so after a false return the deployment may already hold
// those that came before the rejected one.
bool apply_overrides(game::Deployment& deployment, const PageOverrides& overrides, std::string& error) {
    // The tuples hold references, so assigning to page below writes into deployment even though
    // the array is const.
    const std::array<std::tuple<const char*, const std::optional<std::string>&, std::string&>, 3> pages = {{
        {"--rate-url", overrides.rate, deployment.rate_page},
        {"--developer-url", overrides.developer, deployment.developer_page},
        {"--privacy-url", overrides.privacy, deployment.privacy_page},
    }};
    for (const auto& [option, given, page] : pages) {
        if (!given) continue;
        std::string why;
        if (!engine::is_web_address(*given, why)) {
            error = std::string(option) + " " + engine::quoted_address(*given) + ": " + why;
            return false;
        }
        page = *given;
    }
    if (overrides.server_url) {
        std::string why;
        // The empty content_dir means a relative folder is not accepted from the command line.
        auto url = asset_server_address(*overrides.server_url, {}, why);
        if (!url) {
            error = "--server-url " + engine::quoted_address(*overrides.server_url) + ": " + why;
            return false;
        }
        deployment.server_url = std::move(*url);
    }
    return true;
}

}  // namespace app
