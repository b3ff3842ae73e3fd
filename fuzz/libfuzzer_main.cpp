/*
 * Hands each input libFuzzer produces to the target's fuzz_one unchanged.
 */
#include "fuzz/fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz_one(data, size); }
