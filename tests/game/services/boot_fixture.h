#pragma once
// The game's bootstrap scene started on the real content, headless, against an asset server on
// the loopback address: each start() is a new process as far as the game can tell (a fresh
// runtime on the same data folder). Bundles are small fixtures written in memory.

#include "app/runtime.h"
#include "engine/bundle/content_hash.h"
#include "engine/bundle/manifest.h"
#include "game/services/assets_loading_script.h"
#include "tools/bundle_builder/bundle_writer.h"

#include "tests/support/content_dir.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A gameplay bundle whose one scene says which version it is, with `padding` bytes that do not
// compress (so the file is about that large).
inline Bytes gameplay_bundle(const std::string& version, std::size_t padding = 0) {
    std::mt19937 random{static_cast<unsigned>(padding)};
    std::string noise(padding, ' ');
    for (char& c : noise) c = char('!' + random() % 90);
    auto written = tools::write_bundle({
        {"scenes/Fixture.json", bytes_of(R"({"objects": [{"name": "Level_)" + version + R"("}]})")},
        {"notes.txt", bytes_of(noise + version)},
    });
    EXPECT_TRUE(written.ok) << written.error;
    return written.bytes;
}

inline Bytes manifest_bundle(const std::string& document) {
    auto written = tools::write_bundle({{"AssetBundleManifest", bytes_of(document)}});
    EXPECT_TRUE(written.ok) << written.error;
    return written.bytes;
}

inline Bytes manifest_for(const Bytes& gameplay) {
    engine::bundle::Manifest m;
    m.bundles.push_back({"gameplay", engine::bundle::hash_bytes(gameplay), gameplay.size()});
    return manifest_bundle(engine::bundle::write_manifest(m));
}

inline std::string hex(const Bytes& bundle) { return engine::bundle::hash_bytes(bundle).to_hex(); }

class BootGame : public testing::Test {
protected:
    void SetUp() override { game::AssetsLoadingScript::assetBundle.reset(); }
    void TearDown() override {
        runtime.reset();
        game::AssetsLoadingScript::assetBundle.reset();
    }

    // Puts a build on the server: the manifest, the bundle and the version file.
    void publish(const Bytes& gameplay, const std::string& version = "1") {
        server.put("AssetBundles", text_of(manifest_for(gameplay)));
        server.put("gameplay", text_of(gameplay));
        server.put("Version.txt", version + "\n");
    }

    // A new run of the game on the same saved progress and cache, in the bootstrap scene.
    void start(bool first_time_flag = true) {
        runtime.reset();
        game::AssetsLoadingScript::assetBundle.reset();
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.data_dir = data.path();
        options.seed = 1;
        options.pages.server_url = server.url("");
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        runtime->assets->set_reachability_probe([this] { return online; });
        if (first_time_flag) runtime->prefs->set_int("IsFirsttime", 1);
        ASSERT_TRUE(runtime->load_first_scene("", error)) << error;
        ASSERT_EQ(runtime->scenes->active_name(), "Bootstrap");
    }

    void frame() { runtime->world.step(1.0f / 60); }
    // Frames until `done` holds, at most `seconds` of game time; false on time-out.
    bool run_until(const std::function<bool()>& done, float seconds = 20) {
        const double end = runtime->world.time().game + seconds;
        while (!done()) {
            if (runtime->world.time().game > end) return false;
            frame();
        }
        return true;
    }
    void run_for(float seconds) {
        const double end = runtime->world.time().game + seconds;
        while (runtime->world.time().game < end) frame();
    }

    game::AssetsLoadingScript* script() const { return runtime->world.find_first<game::AssetsLoadingScript>(); }
    std::string status() const { return script() && script()->ShowText ? script()->ShowText->text : "(gone)"; }
    std::string percent() const { return script() && script()->percentage ? script()->percentage->text : "(gone)"; }
    bool accepted() const { return game::AssetsLoadingScript::assetBundle != nullptr; }
    bool in_menu() const { return runtime->scenes->active_name() == "Menu"; }
    std::string remembered() const { return runtime->prefs->get_string("AssetBundleHash", ""); }
    // The version of the fixture scene the mounted bundle serves ("" when none is mounted).
    std::string mounted_version() const {
        auto read = runtime->content.read("scenes/Fixture.json");
        if (!read.ok()) return "";
        const auto at = read.bytes.find("Level_");
        return read.bytes.substr(at + 6, read.bytes.find('"', at) - at - 6);
    }
    std::vector<std::string> cached_copies() const {
        std::vector<std::string> names;
        const auto folder = data.path() / "bundles" / "gameplay";
        if (std::filesystem::exists(folder))
            for (const auto& f : std::filesystem::directory_iterator(folder)) names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    LoopbackServer server;
    ContentDir data;
    bool online = true;
    std::unique_ptr<app::Runtime> runtime;
};

}  // namespace test
