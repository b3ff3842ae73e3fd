// The preference store opening a damaged file: the bytes become prefs.sqlite in a folder of
// this process; the store opens it (or sets it aside), is read, dumped, written and closed.

#include "app/automation/dump.h"
#include "engine/prefs/pref_store.h"
#include "fuzz/fuzz_one.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

int fuzz_one(const std::uint8_t* data, std::size_t size) {
    // A memory file system where there is one: the store syncs every write.
    static const std::filesystem::path dir =
        (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
        ("dragrace-fuzz-prefs-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.sqlite";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        auto opened = engine::PrefStore::open(file);
        if (opened.store) {
            engine::PrefStore& store = *opened.store;
            engine::to_json(app::dump_prefs(store), 2);
            for (const auto& entry : store.entries()) {
                app::pref_text(entry);
                store.get_int(entry.key, 0);
                store.get_float(entry.key, 0);
                store.get_string(entry.key, "");
            }
            store.set_string("fuzz", "written");
            store.set_int("fuzz count", int(size));
        }
    }
    std::filesystem::remove_all(dir, ec);
    return 0;
}
