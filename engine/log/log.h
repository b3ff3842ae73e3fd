#pragma once
// The engine log: free-text information and error lines. Goes to the log file once
// open_log() has been called, and to standard error as well when asked (headless runs).

#include <fmt/format.h>

#include <filesystem>
#include <string_view>

namespace engine::log {

struct LogSettings {
    std::filesystem::path file;  // empty: no log file
    bool to_stderr = false;
};

// Replaces the current sinks. Safe to call again (tests, a second run in one process).
void open_log(const LogSettings& settings);
void close_log();

void write_info(std::string_view line);
void write_error(std::string_view line);

template <class... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    write_info(fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    write_error(fmt::format(format, std::forward<Args>(args)...));
}

// Test hook: every line written, with its level, also goes here while set.
using LogObserver = void (*)(bool is_error, std::string_view line, void* user);
void set_observer(LogObserver observer, void* user);

}  // namespace engine::log
