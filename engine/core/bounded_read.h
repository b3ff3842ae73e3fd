#pragma once
// Reading a whole stream that must not pass a size limit, without first reserving the limit:
// a content file is a few kilobytes against a limit of megabytes.

#include <cstddef>
#include <istream>
#include <string>

namespace engine {

// Appends what `in` holds to `out` (cleared first), reading at most `limit` + 1 bytes. False
// when there was more than `limit` (out then holds the first `limit` + 1 bytes). `expected`
// is the size the caller believes the stream has (a file's size), used only to size the
// first read; the stream may be shorter or longer.
bool read_at_most(std::istream& in, std::size_t limit, std::string& out, std::size_t expected = 0);

}  // namespace engine
