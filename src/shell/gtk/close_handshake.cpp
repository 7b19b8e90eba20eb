/*
 * Holds a window close back until the page has written what it holds. onDelete tells the page and
 * starts the limit timer. Then either the timer or the idle callback that pageDone schedules calls
 * closeNow, which sets allowed_ so the repeated close goes through. A nonzero limitSource_ marks a
 * close in progress.
 */
#include "shell/gtk/close_handshake.h"

namespace qd {

namespace {
constexpr const char* kCloseRequestedEvent = "close-requested";
}  // namespace

CloseHandshake::CloseHandshake(GtkWindow* window, WebKitWebView* view, PageEvents& events,
                               guint limitMs)
    : window_(window), view_(view), events_(events), limitMs_(limitMs) {
  deleteHandler_ = g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
  loadHandler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

CloseHandshake::~CloseHandshake() {
  // Sources are removed first so no timer or idle callback can run later with this freed object.
  dropSources();
  if (g_signal_handler_is_connected(window_, deleteHandler_))
    g_signal_handler_disconnect(window_, deleteHandler_);
  if (g_signal_handler_is_connected(view_, loadHandler_))
    g_signal_handler_disconnect(view_, loadHandler_);
}

void CloseHandshake::pageDone() {
  if (limitSource_ == 0) return;  // the page closes nothing it was not asked to
  // Closing destroys the view whose request is being answered: leave that to the next turn.
  if (doneSource_ == 0) doneSource_ = g_idle_add(onDone, this);
}

void CloseHandshake::requestClose() {
  if (limitSource_ != 0) {
    closeNow();
    return;
  }
  gtk_window_close(window_);
}

gboolean CloseHandshake::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<CloseHandshake*>(data);
  // FALSE lets GTK destroy the window: closeNow has allowed it, or the page never asked to be
  // waited for.
  if (self->allowed_ || !self->watched_) return FALSE;
  // A second close while waiting sends no second event and starts no second timer, but is still
  // held back.
  if (self->limitSource_ == 0) {
    self->events_.deliver(kCloseRequestedEvent, nullptr);
    self->limitSource_ = g_timeout_add(self->limitMs_, onLimit, self);
  }
  return TRUE;
}

void CloseHandshake::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document has not asked yet; whatever the old one asked for went with it.
  if (event == WEBKIT_LOAD_STARTED) static_cast<CloseHandshake*>(data)->watched_ = false;
}

gboolean CloseHandshake::onLimit(gpointer data) {
  auto* self = static_cast<CloseHandshake*>(data);
  // Zeroed because returning G_SOURCE_REMOVE already removes this source, so dropSources in
  // closeNow must not remove it again.
  self->limitSource_ = 0;
  self->closeNow();
  return G_SOURCE_REMOVE;
}

gboolean CloseHandshake::onDone(gpointer data) {
  auto* self = static_cast<CloseHandshake*>(data);
  self->doneSource_ = 0;
  self->closeNow();
  return G_SOURCE_REMOVE;
}

void CloseHandshake::closeNow() {
  dropSources();
  // Set before closing so the delete-event this close raises passes straight through onDelete.
  allowed_ = true;
  gtk_window_close(window_);
}

void CloseHandshake::dropSources() {
  if (limitSource_ != 0) g_source_remove(limitSource_);
  if (doneSource_ != 0) g_source_remove(doneSource_);
  limitSource_ = 0;
  doneSource_ = 0;
}

}  // namespace qd
