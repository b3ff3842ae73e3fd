#include "engine/core/bounded_read.h"

#include <algorithm>

namespace engine {

bool read_at_most(std::istream& in, std::size_t limit, std::string& out, std::size_t expected) {
    out.clear();
    // One byte past the expected size finds the end in a single read when the size holds.
    std::size_t chunk = std::min(limit + 1, std::max<std::size_t>(expected + 1, 4096));
    while (out.size() <= limit) {
        const std::size_t start = out.size();
        const std::size_t want = std::min(chunk, limit + 1 - start);
        out.resize(start + want);
        in.read(out.data() + start, std::streamsize(want));
        out.resize(start + std::size_t(in.gcount()));
        if (std::size_t(in.gcount()) < want) break;
        chunk = std::min<std::size_t>(chunk * 2, 1 << 20);
    }
    return out.size() <= limit;
}

}  // namespace engine
