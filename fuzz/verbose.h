#pragma once
// FUZZ_VERBOSE=1 prints why an input was refused (to see what a seed reaches).

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline int rejected(const std::string& why) {
    static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "refused: %s\n", why.c_str());
    return 0;
}

}  // namespace fuzz
