/*
 * Passes log lines to an optional observer and to a logger that writes to a file, stderr or both.
 * open_log builds the logger and close_log drops it, while the observer is set separately and
 * receives lines even when no logger exists.
 */
#include "engine/log/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <vector>

namespace engine::log {
namespace {

std::shared_ptr<spdlog::logger> g_logger;
LogObserver g_observer = nullptr;
void* g_observer_user = nullptr;

void write(spdlog::level::level_enum level, std::string_view line) {
    if (g_observer) g_observer(level == spdlog::level::err, line, g_observer_user);
    if (g_logger) g_logger->log(level, line);
}

}  // namespace

void open_log(const LogSettings& settings) {
    std::vector<spdlog::sink_ptr> sinks;
    if (!settings.file.empty()) {
        // With an error code a failed create does not throw; the trouble then shows when the file
        // is opened.
        std::error_code ignored;
        std::filesystem::create_directories(settings.file.parent_path(), ignored);
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(settings.file.string()));
        } catch (const spdlog::spdlog_ex& e) {
            // A log that cannot be opened must not stop the game; say so where we can.
            fmt::print(stderr, "log: cannot open {}: {}\n", settings.file.string(), e.what());
        }
    }
    // With neither a file nor stderr the logger has no sinks, and its lines go nowhere.
    if (settings.to_stderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    g_logger = std::make_shared<spdlog::logger>("engine", sinks.begin(), sinks.end());
    g_logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    g_logger->set_level(spdlog::level::info);
    // Flushing after each line hands the last messages to the system even if the process dies soon
    // after.
    g_logger->flush_on(spdlog::level::info);
}

void close_log() {
    if (g_logger) g_logger->flush();
    g_logger.reset();
}

void write_info(std::string_view line) { write(spdlog::level::info, line); }
void write_error(std::string_view line) { write(spdlog::level::err, line); }

void set_observer(LogObserver observer, void* user) {
    g_observer = observer;
    g_observer_user = user;
}

}  // namespace engine::log
