// The cost of one durable write: an upsert committed to the WAL and synced before set_int returns.

#include "engine/prefs/pref_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void DurableSetInt(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern itself, so dir must be taken from pattern only
    // after this call.
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::filesystem::path dir = pattern;
    {
        // The inner block destroys the store before remove_all deletes the folder that holds its
        // database.
        auto opened = engine::PrefStore::open(dir / "prefs.sqlite");
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        int value = 0;
        // The value rises from 1, so each pass writes a number different from the one before.
        for (auto _ : state) opened.store->set_int("CoinsGame", ++value);
        if (opened.store->pending_count() != 0) state.SkipWithError("a write was not saved");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(DurableSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
