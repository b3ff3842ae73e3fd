#pragma once
// Builds the asset-server tree from a content folder and a bundle list:
//
//   <out>/AssetBundles   the manifest bundle: one entry "AssetBundleManifest" (see manifest.h)
//   <out>/<bundle>       one zip per bundle of the list ("gameplay")
//   <out>/Version.txt    the version text and a newline
//
// The bundle list is JSON, bundle name to the content paths it holds; a path ending in '/' takes
// every regular file below that folder:  {"gameplay": ["scenes/1.json", "scenes/levels/"]}
// Entry names are the paths relative to the content folder. Nothing outside the content folder is
// read (no "..", no absolute paths, no symbolic links) and the output is reproducible.

#include <filesystem>
#include <string>

namespace tools {

struct ServerTreeRequest {
    std::filesystem::path content_dir;
    std::filesystem::path bundle_list;
    std::filesystem::path out_dir;
    std::string version_text = "1";
};

struct [[nodiscard]] ServerTreeResult {
    bool ok = false;
    std::string error;    // one line
    std::string summary;  // one line per bundle: name, hash, size
};

ServerTreeResult build_server_tree(const ServerTreeRequest& request);

}  // namespace tools
