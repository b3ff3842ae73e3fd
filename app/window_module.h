#pragma once
// The window module: the window, GL, sound and browser parts of the game, built as a shared
// module beside the executable and loaded only when a window opens, so that a headless run
// maps none of their libraries.

#include "app/window_shell.h"

#include <filesystem>
#include <string>

namespace app {

// The module's file name, and the symbol that hands out its shell.
inline constexpr const char* window_module_file = "libdragrace-window.so";
inline constexpr const char* window_shell_symbol = "dragrace_window_shell";

// Loads the module from the executable's folder (once; it stays loaded) and returns its
// shell. Null, with the reason naming the file, when it is missing or does not fit.
const WindowShell* load_window_module(std::string& error);
// Where load_window_module looks.
std::filesystem::path window_module_path();

}  // namespace app
