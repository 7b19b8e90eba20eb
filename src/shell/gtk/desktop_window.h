#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "commands/router.h"
#include "shell/gtk/close_handshake.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/native_menu.h"
#include "shell/gtk/page_events.h"
#include "shell/gtk/scheme_handler.h"
#include "shell/gtk/window_state_keeper.h"

namespace qd {

struct DesktopOptions {
  // Allows the web inspector and WebDriver automation; never on for users.
  bool testing = false;
  // Prints "first-paint <epoch ms>" once the page has painted content (start-up benchmark).
  bool reportFirstPaint = false;
};

// The main window ("main"): the native menu over the web view that shows the page. Brings the
// back end up in its fixed order, and closing the window ends the run loop.
class DesktopWindow {
 public:
  explicit DesktopWindow(DesktopOptions options);
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;
  ~DesktopWindow();

  // Start-up (throws on failure), then the page is loaded and the window shown.
  void start();
  // A close from outside the window (a termination signal): the page may still write first.
  void requestClose();

 private:
  void createWebView();
  void onMenuItem(const std::string& id);
  void onStandardItem(StandardItem which);
  void showAbout();
  std::map<std::string, PlatformCall> platformCalls();

  static void onDestroy(GtkWidget*, gpointer);
  static gboolean onKeyPress(GtkWidget*, GdkEventKey*, gpointer);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer);
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession*, gpointer);
  static WebKitWebView* onAutomationWebView(WebKitAutomationSession*, gpointer);

  DesktopOptions options_;
  GtkWindow* window_ = nullptr;
  GtkBox* box_ = nullptr;
  std::unique_ptr<NativeMenu> menu_;
  std::unique_ptr<WindowStateKeeper> stateKeeper_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<SchemeHandler> scheme_;
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<PageEvents> events_;
  std::unique_ptr<FileDropRelay> drop_;
  std::unique_ptr<CloseHandshake> closing_;
  bool closed_ = false;
};

}  // namespace qd
