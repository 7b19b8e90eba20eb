#pragma once

#include <optional>
#include <string>

namespace qd {

// What is kept of a window between runs. The size is the window's own (unmaximized) size, so
// leaving full screen or maximized brings back the size the user had chosen.
struct WindowState {
  int width = 1360;
  int height = 860;
  std::optional<int> x;
  std::optional<int> y;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

inline constexpr const char* kMainWindowLabel = "main";

// ".window-state.json" in the per-user configuration directory ($XDG_CONFIG_HOME, else
// ~/.config) under the application's identifier; empty when neither can be named.
std::string windowStatePath();

// The state stored under label; nullopt when the file is missing or unreadable, or holds no
// such window. Members of the wrong type are ignored one by one.
std::optional<WindowState> readWindowState(const std::string& path,
                                           const std::string& label = kMainWindowLabel);

// Replaces the entry for label, keeping any other window's, through a temporary file and a rename
// so a crash never leaves half a file. Returns false when it could not be written.
bool writeWindowState(const std::string& path, const WindowState& state,
                      const std::string& label = kMainWindowLabel);

}  // namespace qd
