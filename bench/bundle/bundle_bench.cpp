// Bundle build, verify and open at the size of the game's level scenes (~1.5 MB of JSON).

#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/content_hash.h"
#include "engine/cache/bundle_cache.h"
#include "tools/bundle_builder/bundle_writer.h"
#include "tools/bundle_builder/server_tree.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// Ten level scenes of about 150 KB each: object trees with names, transforms and field values.
std::vector<tools::BundleFile> synthetic_levels() {
    std::vector<tools::BundleFile> files;
    // The fixed seed gives the same text on repeated calls, so the three benchmarks work on equal
    // input and sizes can be compared between runs of one build.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
    for (int level = 1; level <= 10; ++level) {
        std::string text = "{\"objects\": [\n";
        // The size ends this loop, not a count: the last object may carry the text a little past
        // 150000 bytes.
        for (int object = 0; text.size() < 150000; ++object) {
            // Doubled braces come out as single ones. Object 17 gets mesh building_0 and the
            // colour 0.43, 0.40, 0.67 (3/7, 2/5, 2/3), so meshes and colours repeat while
            // positions stay random.
            text += fmt::format(
                "  {{\"name\": \"Prop_{}_{}\", \"tag\": \"Untagged\", \"position\": [{:.3f}, {:.3f}, {:.3f}], "
                "\"rotation\": [0, {:.2f}, 0, 1], \"components\": [{{\"type\": \"MeshRenderer\", \"mesh\": "
                "\"building_{}\", \"colour\": [{:.2f}, {:.2f}, {:.2f}, 1]}}]}},\n",
                level, object, coordinate(random), coordinate(random) / 50, coordinate(random), coordinate(random) / 500,
                object % 17, (object % 7) / 7.0, (object % 5) / 5.0, (object % 3) / 3.0);
        }
        // The objects above all end in a comma, so a last one without it is needed to keep the
        // JSON valid.
        text += "  {\"name\": \"end\"}\n]}\n";
        files.push_back({fmt::format("scenes/levels/{}.json", level), {text.begin(), text.end()}});
    }
    return files;
}

std::size_t total_bytes(const std::vector<tools::BundleFile>& files) {
    std::size_t n = 0;
    for (const auto& f : files) n += f.bytes.size();
    return n;
}

// mkdtemp creates the folder and writes its name over the X's, which is why it needs a mutable
// string. The caller removes the folder.
fs::path temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "bundle-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// Times the build from files on disk. The content is written once, before the loop, and the
// iterations share one out folder that is not emptied between them.
void BM_BuildServerTree(benchmark::State& state) {
    const auto files = synthetic_levels();
    const fs::path dir = temp_folder();
    for (const auto& f : files) {
        fs::create_directories((dir / "content" / f.name).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the build reads it.
        std::ofstream(dir / "content" / f.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    }
    // The key "gameplay" is also the name of the built file whose size is reported below.
    std::ofstream(dir / "list.json") << "{\"gameplay\": [\"scenes/levels/\"]}";
    for (auto _ : state) {
        auto result = tools::build_server_tree({dir / "content", dir / "list.json", dir / "out", "1"});
        if (!result.ok) state.SkipWithError(result.error.c_str());
    }
    state.counters["content_bytes"] = static_cast<double>(total_bytes(files));
    state.counters["bundle_bytes"] = static_cast<double>(fs::file_size(dir / "out/gameplay"));
    fs::remove_all(dir);
}
BENCHMARK(BM_BuildServerTree)->Unit(benchmark::kMillisecond);

// The bundle is built once outside the loop, so only hashing is timed; the byte total turns the
// time into a throughput.
void BM_HashBundle(benchmark::State& state) {
    const auto bundle = tools::write_bundle(synthetic_levels()).bytes;
    for (auto _ : state) benchmark::DoNotOptimize(engine::bundle::hash_bytes(bundle));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bundle.size()));
}
BENCHMARK(BM_HashBundle)->Unit(benchmark::kMicrosecond);

// What a start with a cached bundle costs: read and verify the copy, open it, read every scene.
void BM_VerifyAndOpenCachedBundle(benchmark::State& state) {
    const auto bundle = tools::write_bundle(synthetic_levels()).bytes;
    const auto hash = engine::bundle::hash_bytes(bundle);
    const fs::path dir = temp_folder();
    engine::cache::BundleCache cache(dir);
    // Stored once, untimed. The loop then loads with the same hash and size that describe these
    // bytes.
    if (!cache.store("gameplay", hash, bundle)) state.SkipWithError("store failed");
    for (auto _ : state) {
        auto bytes = cache.load("gameplay", hash, bundle.size());
        if (!bytes) state.SkipWithError("load failed");
        // The archive takes over the loaded bytes, so the next iteration has to load its own copy.
        auto opened = engine::bundle::BundleArchive::open(std::move(*bytes), "gameplay");
        if (!opened) state.SkipWithError(opened.error.c_str());
        // Reading by name puts the lookup of each entry in the measured time too.
        for (const auto& entry : opened.archive->entries()) benchmark::DoNotOptimize(opened.archive->read(entry.name));
    }
    state.counters["bundle_bytes"] = static_cast<double>(bundle.size());
    fs::remove_all(dir);
}
BENCHMARK(BM_VerifyAndOpenCachedBundle)->Unit(benchmark::kMillisecond);

}  // namespace
