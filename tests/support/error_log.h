#pragma once
// Collects the engine log's error lines while alive, for tests that check what is reported.

#include "engine/log/log.h"

#include <string>
#include <string_view>
#include <vector>

namespace test {

class ErrorLog {
public:
    ErrorLog() { engine::log::set_observer(&ErrorLog::observe, this); }
    ~ErrorLog() { engine::log::set_observer(nullptr, nullptr); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    std::vector<std::string> lines;

private:
    static void observe(bool is_error, std::string_view line, void* self) {
        if (is_error) static_cast<ErrorLog*>(self)->lines.emplace_back(line);
    }
};

}  // namespace test
