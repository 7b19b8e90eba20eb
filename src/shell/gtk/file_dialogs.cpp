/*
 * Turns the page's JSON arguments into GTK native file choosers and hands the chosen paths back as
 * JSON. fileDialogOptionsFromJson reads the options, and createOpenDialog or createSaveDialog
 * builds a chooser from them. runFileDialog then shows it modally. onResponse frees the dialog and
 * its DialogRun, then calls the callback once with a path, an array of paths, or null.
 */
#include "shell/gtk/file_dialogs.h"

#include <cctype>

namespace qd {

namespace {

// A missing key and a value of another type both give an empty string, so callers treat absent and
// wrong-typed alike.
std::string stringMember(const Json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool boolMember(const Json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

void addFilters(GtkFileChooser* chooser, const std::vector<FileFilterSpec>& filters) {
  for (const auto& spec : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.name.c_str());
    for (const auto& extension : spec.extensions) {
      gtk_file_filter_add_pattern(filter, extensionPattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

bool isDirectory(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

// Holds the dialog's reference and the callback from runFileDialog until onResponse deletes it;
// save decides whether chosen returns one path or an array.
struct DialogRun {
  GtkFileChooserNative* dialog;
  bool save;
  std::function<void(Json)> done;
};

// Null stands for nothing chosen: a save with no filename, or an open with an empty list.
// Otherwise a save gives a string and an open gives an array, even for a single file.
Json chosen(GtkFileChooser* chooser, bool save) {
  if (save) {
    char* path = gtk_file_chooser_get_filename(chooser);
    if (path == nullptr) return nullptr;
    Json result = path;
    g_free(path);
    return result;
  }
  Json paths = Json::array();
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* it = names; it != nullptr; it = it->next) {
    paths.push_back(static_cast<char*>(it->data));
  }
  g_slist_free_full(names, g_free);
  if (paths.empty()) return nullptr;
  return paths;
}

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  Json result =
      response == GTK_RESPONSE_ACCEPT ? chosen(GTK_FILE_CHOOSER(dialog), run->save) : Json(nullptr);
  // The callback is moved out before run is deleted and is called last, so nothing it does can
  // reach the freed run or dialog.
  auto done = std::move(run->done);
  // Disconnecting first keeps any further response signal from reaching the deleted run.
  g_signal_handlers_disconnect_by_data(dialog, run);
  g_object_unref(run->dialog);
  delete run;
  done(std::move(result));
}

}  // namespace

FileDialogOptions fileDialogOptionsFromJson(const Json& args) {
  FileDialogOptions options;
  if (!args.is_object()) return options;
  options.title = stringMember(args, "title");
  options.defaultPath = stringMember(args, "defaultPath");
  options.directory = boolMember(args, "directory");
  options.multiple = boolMember(args, "multiple");
  auto filters = args.find("filters");
  if (filters != args.end() && filters->is_array()) {
    for (const auto& filter : *filters) {
      if (!filter.is_object()) continue;
      FileFilterSpec wanted;
      wanted.name = stringMember(filter, "name");
      auto extensions = filter.find("extensions");
      if (extensions != filter.end() && extensions->is_array()) {
        for (const auto& extension : *extensions) {
          if (extension.is_string() && !extension.get<std::string>().empty()) {
            wanted.extensions.push_back(extension.get<std::string>());
          }
        }
      }
      // A filter left with no extension is dropped rather than added with no pattern; empty
      // strings were already skipped above.
      if (!wanted.extensions.empty()) options.filters.push_back(std::move(wanted));
    }
  }
  return options;
}

// Each letter becomes a bracket of both cases so the match ignores case. For example ".Txt" gives
// "*.[tT][xX][tT]", "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]", and "*" or "" gives "*".
std::string extensionPattern(const std::string& extension) {
  std::string ext = extension;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext == "*" || ext.empty()) return "*";
  std::string pattern = "*.";
  for (unsigned char c : ext) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      // Glob syntax in an extension would widen the filter; such characters match nothing.
      return "*.[]";
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

GtkFileChooserNative* createOpenDialog(GtkWindow* parent, const FileDialogOptions& options) {
  GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      options.title.empty() ? nullptr : options.title.c_str(), parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Choosing a folder adds no file filters.
  if (!options.directory) addFilters(chooser, options.filters);
  if (!options.defaultPath.empty()) {
    // An existing directory opens that folder; any other path is preselected as a file.
    if (isDirectory(options.defaultPath)) {
      gtk_file_chooser_set_current_folder(chooser, options.defaultPath.c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, options.defaultPath.c_str());
    }
  }
  return dialog;
}

GtkFileChooserNative* createSaveDialog(GtkWindow* parent, const FileDialogOptions& options) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), parent,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  addFilters(chooser, options.filters);
  const std::string& path = options.defaultPath;
  if (!path.empty()) {
    if (isDirectory(path)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else if (path.find('/') == std::string::npos) {
      gtk_file_chooser_set_current_name(chooser, path.c_str());
    } else {
      char* dir = g_path_get_dirname(path.c_str());
      char* name = g_path_get_basename(path.c_str());
      if (isDirectory(dir)) gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, name);
      g_free(dir);
      g_free(name);
    }
  }
  return dialog;
}

void runFileDialog(GtkFileChooserNative* dialog, bool save, std::function<void(Json)> done) {
  auto* run = new DialogRun{dialog, save, std::move(done)};
  // The dialog's reference and the DialogRun are released only in onResponse, once the response
  // arrives.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace qd
