#pragma once
// Fuzz entry points: each takes one input and runs it through a reader the way the game would,
// returning 0. A crash, a sanitizer report or a broken round trip (abort) is the finding.

#include <cstddef>
#include <cstdint>

int fuzz_bundle_one(const std::uint8_t* data, std::size_t size);
int fuzz_manifest_one(const std::uint8_t* data, std::size_t size);
