#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "lib/menu_model.h"

namespace qd {

// What the menu's items do; the window supplies these.
struct MenuActions {
  std::function<void(const std::string& id)>
      item;  // the model's own items, "close_window" included
  std::function<void(StandardItem which)> standard;
};

// Keys kept on each GtkMenuItem, so the window and its tests can tell the items apart.
inline constexpr const char* kMenuIdKey = "qd-menu-id";
inline constexpr const char* kStandardItemKey = "qd-standard-item";

// The window's GTK menu bar, rendered from the menu model. Each install builds a complete new
// bar and accelerator group first and only then swaps them in, so a model that cannot be
// rendered leaves the installed menu as it was.
class NativeMenu {
 public:
  // The bar goes at the top of container; the accelerators go on window.
  NativeMenu(GtkWindow* window, GtkBox* container, MenuActions actions);
  NativeMenu(const NativeMenu&) = delete;
  NativeMenu& operator=(const NativeMenu&) = delete;
  ~NativeMenu();

  // Throws AppError when the model holds a shortcut this platform cannot express.
  void install(const MenuBar& model);

  GtkMenuBar* bar() const { return bar_; }
  const AboutData& about() const { return about_; }

 private:
  static void onActivate(GtkMenuItem* item, gpointer self);

  GtkWindow* window_;
  GtkBox* container_;
  MenuActions actions_;
  GtkMenuBar* bar_ = nullptr;
  GtkAccelGroup* accelGroup_ = nullptr;
  AboutData about_;
};

}  // namespace qd
