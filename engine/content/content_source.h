#pragma once
// Where content files come from: a folder on disk, or an accepted bundle held in memory.
// Names are relative paths of plain parts ("scenes/1.json", "sprites/hud.json"); a name that
// would leave the content (see engine::outside_content) is never looked up.
//
// Contract
// - read() of a name the source does not hold answers `found == false` with no error; a name it
//   holds but cannot read (too large, unreadable, damaged) answers `found == true` and an error
//   line naming the file.
// - list(folder) gives the names of the files directly inside `folder` (full names, as read()
//   takes them), sorted; nothing for a folder the source does not have.
// - Sources are safe to read from several threads at once (a background scene load reads
//   while the main thread draws).

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct [[nodiscard]] ContentRead {
    bool found = false;
    std::string bytes;
    std::string error;  // set only when found and unreadable
    bool ok() const { return found && error.empty(); }
};

class ContentSource {
public:
    virtual ~ContentSource() = default;
    // For messages: "content folder /usr/share/dragrace", "bundle 'gameplay'".
    virtual const std::string& label() const = 0;
    virtual bool contains(std::string_view file) const = 0;
    virtual ContentRead read(std::string_view file) const = 0;
    virtual std::vector<std::string> list(std::string_view folder) const = 0;
};

}  // namespace engine
