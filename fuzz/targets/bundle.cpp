// Gameplay bundles as they arrive from the asset server: opened, listed and every entry read.

#include "fuzz/bundle_readers.h"
#include "fuzz/fuzz_one.h"

int fuzz_one(const std::uint8_t* data, std::size_t size) { return fuzz_bundle_one(data, size); }
