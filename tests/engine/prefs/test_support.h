/*
 * TempDir and LogCapture work by scope: constructing one makes the folder or hooks the log, and
 * destroying it undoes that. The two free functions move whole files as raw bytes, so tests can
 * compare them exactly.
 */
#pragma once
// Helpers for the preference store tests: a scratch folder and a recorder of log lines.

#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace engine::prefs_test {

// A fresh folder under the system temp folder, removed with everything in it afterwards.
class TempDir {
public:
    // Declare it ahead of any store opened inside, so that the store is closed before the folder
    // goes.
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "prefs-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        path_ = pattern;
    }
    ~TempDir() {
        // The overloads taking an error code do not throw on file system errors, which matters in
        // a destructor.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Names of everything directly inside, sorted.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(path_)) {
            names.push_back(item.path().filename().string());
        }
        // A directory iterator gives no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

struct LogLine {
    bool is_error = false;
    std::string text;
};

// Records every log line written while it lives.
class LogCapture {
public:
    LogCapture() { log::set_observer(&LogCapture::record, this); }
    // This clears the observer and does not restore an earlier one, so captures must not be
    // nested.
    ~LogCapture() { log::set_observer(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> errors() const {
        std::vector<std::string> result;
        for (const LogLine& line : lines) {
            if (line.is_error) result.push_back(line.text);
        }
        return result;
    }

    std::vector<LogLine> lines;

private:
    // The observer is a plain function, so the object travels through the user pointer.
    static void record(bool is_error, std::string_view line, void* user) {
        static_cast<LogCapture*>(user)->lines.push_back({is_error, std::string(line)});
    }
};

inline std::string read_bytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::prefs_test
