#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/page_events.h"

namespace qd {

// Lets the page write what it still holds (its tabs and settings wait a moment before they are
// stored) before the window goes. A close of the window is held back and the page is told; the
// window closes once the page answers, or after a time limit so a stuck page never keeps the
// application open. A page that has not asked to be told (still loading, or failed to start) is
// not waited for.
class CloseHandshake {
 public:
  CloseHandshake(GtkWindow* window, WebKitWebView* view, PageEvents& events, guint limitMs);
  CloseHandshake(const CloseHandshake&) = delete;
  CloseHandshake& operator=(const CloseHandshake&) = delete;
  ~CloseHandshake();

  // The page asks to be told of a close (or no longer).
  void setWatched(bool watched) { watched_ = watched; }
  // The page has written what it holds: a held-back close goes on once the current call has
  // answered.
  void pageDone();
  // Closes as the window manager's close button does; asked again while the page is still
  // writing, closes at once (a second signal means the user wants out now).
  void requestClose();

 private:
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean onLimit(gpointer);
  static gboolean onDone(gpointer);
  void closeNow();
  void dropSources();

  GtkWindow* window_;
  WebKitWebView* view_;
  PageEvents& events_;
  guint limitMs_;
  gulong deleteHandler_ = 0;
  gulong loadHandler_ = 0;
  guint limitSource_ = 0;
  guint doneSource_ = 0;
  bool watched_ = false;
  bool allowed_ = false;
};

}  // namespace qd
