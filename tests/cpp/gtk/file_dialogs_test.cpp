/*
 * Checks the GTK file-dialog helpers in three steps. First, the page's loosely typed JSON options
 * are read into FileDialogOptions. Next, one extension is turned into a glob that ignores letter
 * case. Last, native choosers are built whose action, title, multiple selection, filters and
 * suggested name follow those options. The chooser test needs a display, which gtkReady provides,
 * and each chooser is released with g_object_unref after its checks.
 */
#include "shell/gtk/file_dialogs.h"

#include <gtest/gtest.h>

#include "gtk/gtk_test_env.h"

namespace qd {
namespace {

TEST(FileDialogsTest, ReadsThePagesOptionsLeniently) {
  // Each wrong-typed member should fall back on its own. defaultPath 7 reads as empty text, and
  // the non-string 3 and the empty extension are dropped. The filter with no extensions and the
  // non-object "junk" entry disappear, leaving one filter with two extensions.
  auto options = fileDialogOptionsFromJson(Json::parse(R"({
    "title": "Import", "directory": false, "multiple": true, "defaultPath": 7,
    "filters": [{"name": "Postman", "extensions": ["json", "zip", 3, ""]},
                {"name": "Nothing", "extensions": []}, "junk"]})"));
  EXPECT_EQ(options.title, "Import");
  EXPECT_TRUE(options.multiple);
  EXPECT_FALSE(options.directory);
  EXPECT_EQ(options.defaultPath, "");
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].name, "Postman");
  EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"json", "zip"}));

  // A JSON null, which is not an object, still gives default options rather than failing.
  auto empty = fileDialogOptionsFromJson(Json(nullptr));
  EXPECT_EQ(empty.title, "");
  EXPECT_TRUE(empty.filters.empty());
}

TEST(FileDialogsTest, ExtensionPatternsIgnoreLetterCase) {
  // Each letter becomes a bracket pair of its lower and upper case, so "json" also matches files
  // ending in JSON. A leading dot is stripped, as ".ZIP" shows, while a dot inside the extension
  // stays literal.
  EXPECT_EQ(extensionPattern("json"), "*.[jJ][sS][oO][nN]");
  EXPECT_EQ(extensionPattern(".ZIP"), "*.[zZ][iI][pP]");
  EXPECT_EQ(extensionPattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(extensionPattern("*"), "*");
  // Glob characters from the page must not widen a filter.
  EXPECT_EQ(extensionPattern("j*"), "*.[]");
}

TEST(FileDialogsTest, BuildsChoosersFromTheOptions) {
  ASSERT_TRUE(test::gtkReady());
  FileDialogOptions options;
  options.title = "Pick";
  options.multiple = true;
  options.filters = {{"Postman", {"json"}}, {"Archives", {"zip"}}};
  GtkFileChooserNative* open = createOpenDialog(nullptr, options);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open);
  EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(open)), "Pick");
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_TRUE(gtk_file_chooser_get_select_multiple(chooser));
  // gtk_file_chooser_list_filters returns a new list that the caller frees with g_slist_free,
  // while the filters in it stay with the chooser. The first filter listed should be the first one
  // in the options.
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  ASSERT_EQ(g_slist_length(filters), 2u);
  EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "Postman");
  g_slist_free(filters);
  g_object_unref(open);

  // Reusing the same options with directory set switches the action to folder selection, whatever
  // the filters say.
  options.directory = true;
  options.multiple = false;
  GtkFileChooserNative* folder = createOpenDialog(nullptr, options);
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(folder)),
            GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(folder)));
  g_object_unref(folder);

  // For a save dialog, defaultPath becomes the suggested file name, spaces included, and overwrite
  // confirmation should be on.
  options.defaultPath = "My API.postman_collection.json";
  GtkFileChooserNative* save = createSaveDialog(nullptr, options);
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(save)), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(save)));
  // gtk_file_chooser_get_current_name returns a newly allocated string, hence the g_free below.
  char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(save));
  EXPECT_STREQ(name, "My API.postman_collection.json");
  g_free(name);
  g_object_unref(save);
}

}  // namespace
}  // namespace qd
