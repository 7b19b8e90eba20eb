#include "shell/gtk/desktop_main.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include "lib/app_error.h"
#include "lib/version.h"
#include "shell/gtk/desktop_window.h"

namespace qd {

namespace {

constexpr const char* kTestingFlag = "--testing";
constexpr const char* kReportFirstPaintFlag = "--report-first-paint";

// SIGTERM and SIGINT close the window the ordinary way: the page writes what it holds, the run
// loop ends and the window's destructor stops the back end and closes the database. GLib catches
// them with a handler of its own, whichever thread receives them, and hands them to the main loop.
gboolean onTerminationSignal(gpointer window) {
  static_cast<DesktopWindow*>(window)->requestClose();
  return G_SOURCE_CONTINUE;
}

}  // namespace

bool isDesktopArgument(const std::string& arg) {
  return arg == kTestingFlag || arg == kReportFirstPaintFlag;
}

int runDesktop(int argc, char** argv) {
  DesktopOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == kTestingFlag) options.testing = true;
    if (arg == kReportFirstPaintFlag) options.reportFirstPaint = true;
  }
  if (!options.testing) {
    // These would open WebKit's remote inspector to anyone on the machine.
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  g_set_prgname("quenderby");
  g_set_application_name(kAppName);
  // main() has already read the arguments; GTK gets none of them.
  int gtkArgc = 1;
  char* gtkArgvData[] = {argv[0], nullptr};
  char** gtkArgv = gtkArgvData;
  if (!gtk_init_check(&gtkArgc, &gtkArgv)) throw AppError::message("cannot open the display");

  DesktopWindow window(options);
  guint onTerm = g_unix_signal_add(SIGTERM, onTerminationSignal, &window);
  guint onInt = g_unix_signal_add(SIGINT, onTerminationSignal, &window);
  window.start();
  gtk_main();
  g_source_remove(onTerm);
  g_source_remove(onInt);
  return 0;
}

}  // namespace qd
