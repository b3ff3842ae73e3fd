// The asset server's manifest: parsed, and what is accepted written and read back the same.

#include "fuzz/bundle_readers.h"
#include "fuzz/fuzz_one.h"

int fuzz_one(const std::uint8_t* data, std::size_t size) { return fuzz_manifest_one(data, size); }
