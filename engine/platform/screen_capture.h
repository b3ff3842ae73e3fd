#pragma once
// ScreenCapture: the platform's screenshot call, a service on the world. A window provides
// it; a headless run has none.

#include <string>

namespace engine {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Saves this frame, once it is drawn, as the PNG `file_name` in the screenshots folder,
    // at `multiplier` times the screen resolution. Failures are logged, naming the file.
    virtual void capture(const std::string& file_name, int multiplier) = 0;
};

}  // namespace engine
