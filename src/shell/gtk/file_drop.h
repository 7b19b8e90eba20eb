#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace qd {

// Local paths of the file: URIs in a dropped uri-list; other URIs are left out.
std::vector<std::string> pathsFromUris(char** uris);

// Takes drags of files from other applications away from the web view (which would otherwise
// navigate to the file) and reports them: "over" with the paths when the drag enters, "over" with
// no paths as it moves, "drop" with the paths, "leave" when it goes away. Drags that start inside
// the page stay the page's own.
class FileDropRelay {
 public:
  using Report =
      std::function<void(const std::string& type, const std::vector<std::string>& paths)>;

  FileDropRelay(GtkWidget* view, Report report);
  FileDropRelay(const FileDropRelay&) = delete;
  FileDropRelay& operator=(const FileDropRelay&) = delete;
  ~FileDropRelay();

 private:
  static gboolean onMotion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void onLeave(GtkWidget*, GdkDragContext*, guint, gpointer);
  static gboolean onDrop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void onData(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                     gpointer);
  static gboolean onLeaveSettled(gpointer);
  bool isFileDrag(GdkDragContext* context) const;
  void reset();

  GtkWidget* view_;
  Report report_;
  GdkAtom uriList_;
  bool inside_ = false;
  bool dropping_ = false;
  guint leaveSource_ = 0;
  std::vector<gulong> handlers_;
};

}  // namespace qd
