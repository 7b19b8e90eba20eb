/*
 * Takes over GTK drag signals on the web view for drags from other applications that offer a
 * uri-list, and turns them into "over", "drop" and "leave" reports carrying local paths. The first
 * motion of a drag requests its data, which onData answers with an "over"; once onDrop sets
 * dropping_, the same handler finishes the drag and reports "drop". A drag-leave waits for an idle
 * callback because GTK also sends one just before drag-drop. inside_, dropping_ and leaveSource_
 * carry the drag's state between handlers.
 */
#include "shell/gtk/file_drop.h"

namespace qd {

std::vector<std::string> pathsFromUris(char** uris) {
  std::vector<std::string> paths;
  if (uris == nullptr) return paths;
  for (char** uri = uris; *uri != nullptr; ++uri) {
    char* path = g_filename_from_uri(*uri, nullptr, nullptr);
    if (path == nullptr) continue;
    paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

FileDropRelay::FileDropRelay(GtkWidget* view, Report report)
    : view_(view),
      report_(std::move(report)),
      uriList_(gdk_atom_intern_static_string("text/uri-list")) {
  // Connected before WebKit's own class handlers run, so returning TRUE keeps a file drag away
  // from the page.
  handlers_.push_back(g_signal_connect(view, "drag-motion", G_CALLBACK(onMotion), this));
  handlers_.push_back(g_signal_connect(view, "drag-leave", G_CALLBACK(onLeave), this));
  handlers_.push_back(g_signal_connect(view, "drag-drop", G_CALLBACK(onDrop), this));
  handlers_.push_back(g_signal_connect(view, "drag-data-received", G_CALLBACK(onData), this));
}

FileDropRelay::~FileDropRelay() {
  // A queued onLeaveSettled would otherwise run later with this already gone.
  if (leaveSource_ != 0) g_source_remove(leaveSource_);
  // Destroying the widget already dropped its handlers.
  for (gulong handler : handlers_) {
    if (g_signal_handler_is_connected(view_, handler)) g_signal_handler_disconnect(view_, handler);
  }
}

bool FileDropRelay::isFileDrag(GdkDragContext* context) const {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;  // started inside this app
  // The drag counts only if one of its offered targets is the uri-list atom; a drag offering just
  // text passes through to the page.
  for (GList* it = gdk_drag_context_list_targets(context); it != nullptr; it = it->next) {
    if (GDK_POINTER_TO_ATOM(it->data) == uriList_) return true;
  }
  return false;
}

void FileDropRelay::reset() {
  inside_ = false;
  dropping_ = false;
  if (leaveSource_ != 0) {
    g_source_remove(leaveSource_);
    leaveSource_ = 0;
  }
}

gboolean FileDropRelay::onMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                                 gpointer data) {
  auto* self = static_cast<FileDropRelay*>(data);
  if (!self->isFileDrag(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  if (self->leaveSource_ != 0) {  // left and came straight back: still the same drag
    g_source_remove(self->leaveSource_);
    self->leaveSource_ = 0;
  }
  // Only the first motion after entry asks for the data; later motions report "over" without paths
  // until a settled leave clears inside_.
  if (!self->inside_) {
    self->inside_ = true;
    // The paths arrive in drag-data-received, which reports the "over" that carries them.
    gtk_drag_get_data(widget, context, self->uriList_, time);
  } else {
    self->report_("over", {});
  }
  return TRUE;
}

void FileDropRelay::onLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* self = static_cast<FileDropRelay*>(data);
  if (!self->inside_ || !self->isFileDrag(context)) return;
  // Stopping here keeps the leave of a file drag from reaching the web view's own handlers.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK sends drag-leave just before drag-drop too; only a leave with no drop after it counts.
  if (self->leaveSource_ == 0) self->leaveSource_ = g_idle_add(onLeaveSettled, self);
}

gboolean FileDropRelay::onLeaveSettled(gpointer data) {
  auto* self = static_cast<FileDropRelay*>(data);
  self->leaveSource_ = 0;
  // A drag-drop that arrived before this idle run has set dropping_, so the drag is still live and
  // reset clears it once the data comes.
  if (!self->dropping_) {
    self->inside_ = false;
    self->report_("leave", {});
  }
  return G_SOURCE_REMOVE;
}

gboolean FileDropRelay::onDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                               gpointer data) {
  auto* self = static_cast<FileDropRelay*>(data);
  if (!self->isFileDrag(context)) return FALSE;
  self->dropping_ = true;
  gtk_drag_get_data(widget, context, self->uriList_, time);
  return TRUE;
}

void FileDropRelay::onData(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* self = static_cast<FileDropRelay*>(data);
  if (!self->isFileDrag(context)) return;
  // The uri-list is consumed here, so the web view never receives it.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  char** uris = gtk_selection_data_get_uris(selection);
  std::vector<std::string> paths = pathsFromUris(uris);
  g_strfreev(uris);
  if (self->dropping_) {
    // The drop succeeds only when at least one local path came through; state is reset before the
    // report so the next drag starts clean.
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    self->reset();
    self->report_("drop", paths);
  } else if (self->inside_) {
    self->report_("over", paths);
  }
}

}  // namespace qd
