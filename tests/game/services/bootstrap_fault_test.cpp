// Faults and hostile servers: the bundle download cut at 200 random offsets and the manifest
// cut at random points; manifests and bundles that are not what they claim. After each, a start
// (online or offline) ends in the older cached bundle or the verified new one, never in a scene
// from an unverified bundle, with one line naming what was refused; nothing lands outside the cache.

#include "tests/game/services/boot_fixture.h"
#include "tests/support/error_log.h"

#include "game/services/app_constants.h"

#include <gmock/gmock.h>

#include <random>

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const Bytes v1 = gameplay_bundle("v1", 4000);
const Bytes v2 = gameplay_bundle("v2", 6000);

class BootFaults : public BootGame {
protected:
    // v1 downloaded and accepted by an earlier run; the server now offers v2.
    void SetUp() override {
        BootGame::SetUp();
        publish(v1);
        start();
        ASSERT_TRUE(run_until([&] { return accepted(); }));
        publish(v2, "2");
    }
    // One start until a bundle is accepted (or 6 s pass); the accepted version, "" for none.
    std::string one_start() {
        start();
        if (!run_until([&] { return accepted(); }, 6)) return "";
        return mounted_version();
    }
    // Everything the game wrote: only the store, the log and the cache folder's copies.
    std::vector<std::string> written() const {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::recursive_directory_iterator(data.path()))
            if (f.is_regular_file()) names.push_back(std::filesystem::relative(f.path(), data.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BootFaults, TheBundleCutAtRandomOffsetsLeavesTheOldBundleOrTheVerifiedNewOne) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<std::size_t> offset(0, v2.size() - 1);
    ErrorLog log;  // the expected refusals stay out of the output
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::size_t cut = offset(random);
        SCOPED_TRACE("cut at " + std::to_string(cut));
        server.shape("gameplay", {.stop_at = cut});
        ASSERT_EQ(one_start(), "v1");  // online: the cut download is refused, v1 is used
        ASSERT_EQ(remembered(), hex(v1));
        ASSERT_THAT(cached_copies(), ElementsAre(hex(v1)));
        if (attempt % 20 == 0) {  // and offline after the cut
            online = false;
            ASSERT_EQ(one_start(), "v1");
            online = true;
        }
    }
    server.plain("gameplay");
    EXPECT_EQ(one_start(), "v2");
    EXPECT_EQ(remembered(), hex(v2));
    EXPECT_THAT(cached_copies(), ElementsAre(hex(v2)));
}

TEST_F(BootFaults, TheManifestCutAtRandomPointsLeavesTheOldBundle) {
    const std::size_t size = manifest_for(v2).size();
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> offset(0, size - 1);
    ErrorLog log;
    for (int attempt = 0; attempt < 30; ++attempt) {
        const std::size_t cut = offset(random);
        SCOPED_TRACE("manifest cut at " + std::to_string(cut) + " of " + std::to_string(size));
        server.shape("AssetBundles", {.stop_at = cut});
        ASSERT_EQ(one_start(), "v1");
        ASSERT_EQ(remembered(), hex(v1));
    }
    server.plain("AssetBundles");
    EXPECT_EQ(one_start(), "v2");
}

// What a hostile or broken server may send, and the line that refuses it.
struct Hostile {
    const char* name;
    std::function<void(LoopbackServer&)> serve;
    const char* line;
};

Bytes too_many_entries() {
    std::vector<tools::BundleFile> files;
    for (int i = 0; i < 4100; ++i) files.push_back({"scenes/s" + std::to_string(i) + ".json", bytes_of("{}")});
    auto written = tools::write_bundle(std::move(files));
    return written.bytes;
}

// A zip whose one entry name is `name` (the writer refuses such names, so it is patched in).
Bytes with_entry_name(const std::string& name) {
    const std::string stand_in(name.size(), 'a');
    Bytes b = tools::write_bundle({{stand_in, bytes_of("{}")}}).bytes;
    std::string text = text_of(b);
    for (std::size_t at = text.find(stand_in); at != std::string::npos; at = text.find(stand_in, at + 1))
        text.replace(at, name.size(), name);
    return bytes_of(text);
}

// Serves `bundle` as gameplay with a manifest that gives its true hash and size.
void serve_gameplay(LoopbackServer& s, const Bytes& bundle) {
    s.put("AssetBundles", text_of(manifest_for(bundle)));
    s.put("gameplay", text_of(bundle));
}

const Hostile hostile[] = {
    {"wrong_hash",
     [](LoopbackServer& s) { s.put("gameplay", text_of(gameplay_bundle("v3", 6000 - 0))); },
     "the bytes do not match the expected hash"},
    {"truncated", [](LoopbackServer& s) { s.shape("gameplay", {.stop_at = v2.size() / 2}); }, "bundle 'gameplay' from"},
    {"oversized", [](LoopbackServer& s) { s.put("gameplay", text_of(v2) + std::string(5000, 'z')); }, "bundle 'gameplay' from"},
    {"manifest_garbage", [](LoopbackServer& s) { s.put("AssetBundles", "<html>hello</html>"); }, "manifest bundle"},
    {"manifest_deep_json",
     [](LoopbackServer& s) { s.put("AssetBundles", text_of(manifest_bundle(std::string(100, '[') + std::string(100, ']')))); },
     "manifest bundle"},
    {"manifest_huge_json",
     [](LoopbackServer& s) {
         s.put("AssetBundles", text_of(manifest_bundle("{\"format\": 1, \"bundles\": [], \"x\": \"" +
                                                      std::string(1500000, 'x') + "\"}")));
     },
     "manifest bundle"},
    {"manifest_without_gameplay",
     [](LoopbackServer& s) { s.put("AssetBundles", text_of(manifest_bundle(R"({"format": 1, "bundles": []})"))); },
     "lists no bundle 'gameplay'"},
    {"manifest_entry_dotdot", [](LoopbackServer& s) { s.put("AssetBundles", text_of(with_entry_name("../AssetBundleManifest"))); },
     "manifest bundle"},
    {"gameplay_entry_dotdot", [](LoopbackServer& s) { serve_gameplay(s, with_entry_name("scenes/../../x.json")); },
     "bundle 'gameplay'"},
    {"gameplay_entry_absolute", [](LoopbackServer& s) { serve_gameplay(s, with_entry_name("/etc/dragrace.json")); },
     "bundle 'gameplay'"},
    {"gameplay_too_many_entries", [](LoopbackServer& s) { serve_gameplay(s, too_many_entries()); }, "bundle 'gameplay'"},
    {"gameplay_garbage_with_its_hash", [](LoopbackServer& s) { serve_gameplay(s, bytes_of(std::string(3000, 'g'))); },
     "bundle 'gameplay'"},
};

class HostileServer : public BootFaults, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileServer, IsRefusedWithOneLineAndTheCachedBundleIsUsed) {
    GetParam().serve(server);
    const auto before = written();
    {
        ErrorLog log;
        EXPECT_EQ(one_start(), "v1");
        ASSERT_EQ(log.lines.size(), 1u) << ::testing::PrintToString(log.lines);
        EXPECT_THAT(log.lines[0], HasSubstr(GetParam().line));
    }
    EXPECT_EQ(remembered(), hex(v1));
    EXPECT_THAT(cached_copies(), ElementsAre(hex(v1)));
    EXPECT_EQ(written(), before);
    // Without a cached copy the game says why and keeps trying; it never mounts the refused bytes.
    runtime.reset();
    std::filesystem::remove_all(data.path() / "bundles");
    ErrorLog log;
    start();
    run_for(3);
    EXPECT_FALSE(accepted());
    EXPECT_EQ(status(), game::APPCONSTANTS::NO_INTERNET_CONNECTION_MSG);
    EXPECT_EQ(mounted_version(), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, HostileServer, testing::ValuesIn(hostile),
                         [](const testing::TestParamInfo<Hostile>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace test
