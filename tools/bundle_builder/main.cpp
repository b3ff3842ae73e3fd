// bundle_builder: writes the asset-server tree (manifest bundle, bundles, Version.txt) from a
// content folder and a bundle list. See server_tree.h for the layout.

#include "tools/bundle_builder/server_tree.h"

#include <CLI/CLI.hpp>

#include <cstdio>

// Returns 0 once the tree is written and 1 when the build fails. A bad command line leaves
// earlier, through CLI11_PARSE, with CLI11's own exit code.
int main(int argc, char** argv) {
    tools::ServerTreeRequest request;
    CLI::App app{"Builds the asset-server tree: AssetBundles, the listed bundles and Version.txt."};
    app.add_option("--content", request.content_dir, "content folder the listed paths are relative to")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--list", request.bundle_list, "JSON bundle list: {\"gameplay\": [\"path\", \"folder/\"]}")
        ->required()
        ->check(CLI::ExistingFile);
    app.add_option("--out", request.out_dir, "folder to write the server tree into")->required();
    // Optional: without it the request keeps its default, "1". A line break in the text is refused
    // by build_server_tree, not here.
    app.add_option("--version-text", request.version_text, "text of Version.txt (one line)");
    CLI11_PARSE(app, argc, argv);

    const tools::ServerTreeResult result = tools::build_server_tree(request);
    if (!result.ok) {
        std::fprintf(stderr, "bundle_builder: %s\n", result.error.c_str());
        return 1;
    }
    // The summary already ends each line with a newline, and fputs adds none of its own.
    std::fputs(result.summary.c_str(), stdout);
    return 0;
}
