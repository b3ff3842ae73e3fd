#pragma once
// One fuzz target's body: takes any bytes, must never crash, leak or trip a sanitizer.
// Each target file defines it once; it is linked both into a libFuzzer binary (the `fuzz`
// preset, clang) and into a replay program that the normal test suite runs over the
// target's seed corpus and its kept regression cases.

#include <cstddef>
#include <cstdint>

int fuzz_one(const std::uint8_t* data, std::size_t size);
