#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/gtk/window_state.h"

namespace qd {

inline constexpr int kMinWindowWidth = 960;
inline constexpr int kMinWindowHeight = 600;

// Follows one window's size, place and modes, writes them to the state file shortly after each
// change and at once on close, and puts them back before the window is first shown.
class WindowStateKeeper {
 public:
  WindowStateKeeper(GtkWindow* window, std::string path);
  WindowStateKeeper(const WindowStateKeeper&) = delete;
  WindowStateKeeper& operator=(const WindowStateKeeper&) = delete;
  ~WindowStateKeeper();

  // Applies the stored state, if any is readable; call before the window is shown.
  void restore();
  void saveNow();
  bool fullscreen() const { return state_.fullscreen; }
  bool maximized() const { return state_.maximized; }

 private:
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, gpointer);
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState*, gpointer);
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer);
  static gboolean onTimer(gpointer);
  void capture();
  void scheduleSave();

  GtkWindow* window_;
  std::string path_;
  WindowState state_;
  guint timer_ = 0;
  std::vector<gulong> handlers_;
};

}  // namespace qd
