#pragma once

#include <gtk/gtk.h>

namespace qd::test {

// GTK needs a display; tests/gtk/run.sh provides one with xvfb-run.
inline bool gtkReady() {
  static bool ready = gtk_init_check(nullptr, nullptr);
  return ready;
}

}  // namespace qd::test
