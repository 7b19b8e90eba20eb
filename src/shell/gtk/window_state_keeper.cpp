/*
 * Ties a WindowState to one GtkWindow through three signal handlers. Configure and window-state
 * events refresh the state from the window with capture() and push a 400 ms save timer back, so a
 * drag that fires many events writes the file once, after it settles. delete-event captures and
 * writes at once. restore() sets the default size and position, so it has to run before the window
 * is first shown. The object reaches GLib as raw user data, so the destructor removes the timer
 * and any handlers still connected.
 */
#include "shell/gtk/window_state_keeper.h"

#include <algorithm>

namespace qd {

namespace {

constexpr guint kSaveDelayMs = 400;

// A stored place is used only when some of the window would land on a monitor there now.
bool onSomeMonitor(int x, int y, int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  GdkRectangle window{x, y, width, height};
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    GdkRectangle overlap;
    // At least 48x48 pixels must overlap one monitor's work area. A 1360x860 window stored at
    // (3000, 0), with a single 1920x1080 monitor, overlaps nothing and is centred instead.
    if (gdk_rectangle_intersect(&window, &area, &overlap) && overlap.width >= 48 &&
        overlap.height >= 48) {
      return true;
    }
  }
  return false;
}

}  // namespace

WindowStateKeeper::WindowStateKeeper(GtkWindow* window, std::string path)
    : window_(window), path_(std::move(path)) {
  handlers_.push_back(g_signal_connect(window, "configure-event", G_CALLBACK(onConfigure), this));
  handlers_.push_back(
      g_signal_connect(window, "window-state-event", G_CALLBACK(onWindowState), this));
  handlers_.push_back(g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), this));
}

WindowStateKeeper::~WindowStateKeeper() {
  // Removing the pending timer keeps onTimer from running on a destroyed object.
  if (timer_ != 0) g_source_remove(timer_);
  // Destroying the window already dropped its handlers.
  for (gulong handler : handlers_) {
    if (g_signal_handler_is_connected(window_, handler))
      g_signal_handler_disconnect(window_, handler);
  }
}

void WindowStateKeeper::restore() {
  auto stored = path_.empty() ? std::nullopt : readWindowState(path_);
  if (stored) state_ = *stored;
  // A stored 800x500 opens as 960x600.
  state_.width = std::max(state_.width, kMinWindowWidth);
  state_.height = std::max(state_.height, kMinWindowHeight);
  gtk_window_set_default_size(window_, state_.width, state_.height);
  if (state_.x && state_.y && onSomeMonitor(*state_.x, *state_.y, state_.width, state_.height)) {
    gtk_window_move(window_, *state_.x, *state_.y);
  } else {
    // With the place cleared, a save writes no position until capture() records a real one.
    state_.x.reset();
    state_.y.reset();
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_decorated(window_, state_.decorated);
  if (state_.maximized) gtk_window_maximize(window_);
  if (state_.fullscreen) gtk_window_fullscreen(window_);
  // A window stored as hidden still opens: this app has no other way back to it.
  state_.visible = true;
}

void WindowStateKeeper::capture() {
  // While maximized or full screen the size belongs to the mode, not to the user's choice.
  if (!state_.maximized && !state_.fullscreen) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    // A zero or negative size reported by GTK leaves the previous width and height in place.
    if (width > 0 && height > 0) {
      state_.width = width;
      state_.height = height;
    }
    int x = 0;
    int y = 0;
    // The position is recorded only in normal mode, like the size, so a maximized window's corner
    // never replaces the place the user chose.
    gtk_window_get_position(window_, &x, &y);
    state_.x = x;
    state_.y = y;
  }
  state_.decorated = gtk_window_get_decorated(window_);
  state_.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
}

void WindowStateKeeper::scheduleSave() {
  // Each event restarts the 400 ms wait. Events 100 ms apart for two seconds give one write, 400
  // ms after the last event.
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = g_timeout_add(kSaveDelayMs, onTimer, this);
}

void WindowStateKeeper::saveNow() {
  if (timer_ != 0) {
    g_source_remove(timer_);
    timer_ = 0;
  }
  // A failed write is not reported; the file keeps its previous contents.
  if (!path_.empty()) writeWindowState(path_, state_);
}

gboolean WindowStateKeeper::onTimer(gpointer data) {
  auto* self = static_cast<WindowStateKeeper*>(data);
  // Returning G_SOURCE_REMOVE already removes this source. Clearing timer_ first stops saveNow
  // from removing the source that is running right now.
  self->timer_ = 0;
  self->saveNow();
  return G_SOURCE_REMOVE;
}

gboolean WindowStateKeeper::onConfigure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<WindowStateKeeper*>(data);
  self->capture();
  self->scheduleSave();
  // FALSE lets GTK's own handling of the event go on.
  return FALSE;
}

gboolean WindowStateKeeper::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<WindowStateKeeper*>(data);
  auto state = event->new_window_state;
  // The mode flags are set before capture() runs, so capture() sees the new mode and skips the
  // size of a window that has just been maximized.
  self->state_.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  self->state_.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  self->capture();
  self->scheduleSave();
  return FALSE;
}

gboolean WindowStateKeeper::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WindowStateKeeper*>(data);
  self->capture();
  self->saveNow();
  // FALSE lets the default delete handling go ahead, so the window still closes after the save.
  return FALSE;
}

}  // namespace qd
