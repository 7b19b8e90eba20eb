#include "shell/gtk/window_theme.h"

#include <gtk/gtk.h>

namespace qd {

void setWindowTheme(const std::string& theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  if (theme == "dark" || theme == "light") {
    g_object_set(settings, "gtk-application-prefer-dark-theme", theme == "dark" ? TRUE : FALSE,
                 nullptr);
  } else {
    // Back to what the desktop's own settings say.
    gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  }
}

}  // namespace qd
