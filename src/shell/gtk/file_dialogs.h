#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/json.h"

namespace qd {

struct FileFilterSpec {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any
};

// What the page asks of an open or save dialog. Read leniently: a member of the wrong type reads
// as absent.
struct FileDialogOptions {
  std::string title;
  std::string defaultPath;
  bool directory = false;
  bool multiple = false;
  std::vector<FileFilterSpec> filters;
};

FileDialogOptions fileDialogOptionsFromJson(const Json& args);

// A glob that matches the extension in any letter case ("json" -> "*.[jJ][sS][oO][nN]").
std::string extensionPattern(const std::string& extension);

// Builds the native chooser without showing it. The caller owns the reference.
GtkFileChooserNative* createOpenDialog(GtkWindow* parent, const FileDialogOptions& options);
GtkFileChooserNative* createSaveDialog(GtkWindow* parent, const FileDialogOptions& options);

// Shows the dialog and calls done once on the main thread: null when cancelled, else a list of
// paths (open) or one path (save). Takes over the dialog reference.
void runFileDialog(GtkFileChooserNative* dialog, bool save, std::function<void(Json)> done);

}  // namespace qd
