#pragma once

#include <gdk/gdk.h>

#include <string_view>

namespace qd {

struct Accelerator {
  guint key = 0;  // lower-case keyval, as GTK matches accelerators
  GdkModifierType mods = GdkModifierType(0);
};

// Reads the menu model's notation ("CmdOrCtrl+Shift+N", "CmdOrCtrl+Enter", "CmdOrCtrl+,");
// CmdOrCtrl is Ctrl here. Throws AppError on a modifier or key it does not know.
Accelerator parseShortcut(std::string_view text);

}  // namespace qd
