/*
 * Checks NativeMenu against hand-written tables for the English and Russian menus: each top-level
 * label, each entry's label, its custom id or standard-item marker, its separators, and the
 * accelerator GTK acts on or only displays. A fixture opens a real, mapped window holding a
 * vertical box and builds the NativeMenu there. It records what the MenuActions callbacks receive,
 * so tests can activate items or send key presses and then compare the recorded ids and
 * StandardItem values. Further tests check that installing a new menu destroys the old bar and its
 * accelerators, and that a menu which fails to build throws AppError and leaves the installed one
 * in place.
 */
#include "shell/gtk/native_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk/gtk_test_env.h"
#include "lib/app_error.h"

namespace qd {
namespace {

// One expected menu entry, matched by its position within its submenu.
struct Expected {
  std::string label;
  std::string what;        // custom id, "std" for a standard item, "---" for a separator
  std::string accel;       // GTK notation; "" for none
  bool shownOnly = false;  // shown beside the label but left to the web view
};

// A top-level menu label and its entries, in the order the bar should show them.
struct ExpectedMenu {
  std::string label;
  std::vector<Expected> items;
};

// Order matters throughout, because expectMenu compares by index. Labels use the single ellipsis
// character, so they must be written exactly as shown. Accelerators are written in the notation
// gtk_accelerator_parse reads.
std::vector<ExpectedMenu> englishMenu() {
  return {
      {"Quenderby",
       {{"About Quenderby", "std", ""},
        {"Check for Updates…", "check_updates", ""},
        {"", "---", ""},
        {"Settings…", "settings", "<Control>comma"},
        {"", "---", ""},
        {"Quit Quenderby", "std", "<Control>q"}}},
      {"File",
       {{"New Request", "new_request", "<Control>t"},
        {"New Collection", "new_collection", "<Control><Shift>n"},
        {"New Environment", "new_environment", ""},
        {"", "---", ""},
        {"Import…", "import", "<Control>o"},
        {"", "---", ""},
        {"Save", "save", "<Control>s"},
        {"Close Tab", "close_tab", "<Control>w"},
        {"Close Window", "close_window", "<Control><Shift>w"}}},
      {"Edit",
       {{"Undo", "std", "<Control>z", true},
        {"Redo", "std", "<Control><Shift>z", true},
        {"", "---", ""},
        {"Cut", "std", "<Control>x", true},
        {"Copy", "std", "<Control>c", true},
        {"Paste", "std", "<Control>v", true},
        {"Select All", "std", "<Control>a", true}}},
      {"Request",
       {{"Send", "send", "<Control>Return"},
        {"Edit URL", "focus_url", "<Control>l"},
        {"Copy as cURL", "copy_curl", "<Control><Shift>c"},
        {"", "---", ""},
        {"Cookies…", "cookies", ""},
        {"Search Requests…", "search", "<Control>k"}}},
      {"View",
       {{"Toggle Sidebar", "toggle_sidebar", "<Control>backslash"},
        {"Response Below / Beside", "toggle_layout", "<Control><Alt>l"},
        {"", "---", ""},
        {"Toggle Full Screen", "std", "F11"}}},
      {"Window", {{"Minimize", "std", ""}, {"Zoom", "std", ""}}},
  };
}

// Uses the same ids, accelerators, order and shownOnly flags as the English table, with translated
// labels. Only the first top-level label and Cookies are left as in English.
std::vector<ExpectedMenu> russianMenu() {
  return {
      {"Quenderby",
       {{"О программе Quenderby", "std", ""},
        {"Проверить обновления…", "check_updates", ""},
        {"", "---", ""},
        {"Настройки…", "settings", "<Control>comma"},
        {"", "---", ""},
        {"Завершить Quenderby", "std", "<Control>q"}}},
      {"Файл",
       {{"Новый запрос", "new_request", "<Control>t"},
        {"Новая коллекция", "new_collection", "<Control><Shift>n"},
        {"Новое окружение", "new_environment", ""},
        {"", "---", ""},
        {"Импорт…", "import", "<Control>o"},
        {"", "---", ""},
        {"Сохранить", "save", "<Control>s"},
        {"Закрыть вкладку", "close_tab", "<Control>w"},
        {"Закрыть окно", "close_window", "<Control><Shift>w"}}},
      {"Правка",
       {{"Отменить", "std", "<Control>z", true},
        {"Повторить", "std", "<Control><Shift>z", true},
        {"", "---", ""},
        {"Вырезать", "std", "<Control>x", true},
        {"Скопировать", "std", "<Control>c", true},
        {"Вставить", "std", "<Control>v", true},
        {"Выбрать все", "std", "<Control>a", true}}},
      {"Запрос",
       {{"Отправить", "send", "<Control>Return"},
        {"Изменить URL", "focus_url", "<Control>l"},
        {"Скопировать как cURL", "copy_curl", "<Control><Shift>c"},
        {"", "---", ""},
        {"Cookies…", "cookies", ""},
        {"Найти запрос…", "search", "<Control>k"}}},
      {"Вид",
       {{"Показать или скрыть боковую панель", "toggle_sidebar", "<Control>backslash"},
        {"Ответ снизу / справа", "toggle_layout", "<Control><Alt>l"},
        {"", "---", ""},
        {"Полноэкранный режим", "std", "F11"}}},
      {"Окно", {{"Свернуть", "std", ""}, {"Изменить масштаб", "std", ""}}},
  };
}

// Round-trips the notation through gtk_accelerator_parse and gtk_accelerator_name, so it compares
// equal to the names that activeAccel and shownAccel produce, whatever spelling the table used. A
// key of 0 means the table holds notation GTK cannot parse, which fails the test.
std::string normalizedAccel(const std::string& gtkNotation) {
  if (gtkNotation.empty()) return "";
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(gtkNotation.c_str(), &key, &mods);
  EXPECT_NE(key, 0u) << gtkNotation;
  char* name = gtk_accelerator_name(key, mods);
  std::string result = name;
  g_free(name);
  return result;
}

// The accelerator GTK will really act on for this item, if any.
std::string activeAccel(GtkWidget* item) {
  std::string result;
  // Each closure connected to the widget is traced back to its accel group, and that group is
  // searched for the key bound to exactly that closure. If several match, the last one wins; an
  // item with no bound key gives empty text.
  GList* closures = gtk_widget_list_accel_closures(item);
  for (GList* it = closures; it != nullptr; it = it->next) {
    auto* closure = static_cast<GClosure*>(it->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    // The lambda captures nothing, so it converts to the plain function pointer
    // gtk_accel_group_find expects; it receives the closure as its data to compare against.
    GtkAccelKey* key = gtk_accel_group_find(
        group, [](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean { return c == data; },
        closure);
    if (key != nullptr) {
      char* name = gtk_accelerator_name(key->accel_key, key->accel_mods);
      result = name;
      g_free(name);
    }
  }
  // Only the list is freed here; the closures in it are not owned by the caller.
  g_list_free(closures);
  return result;
}

// Reads the key that the item's accel label displays. A label can display a key without any
// binding, so this reports what the user sees rather than what GTK acts on. A child that is not an
// accel label, or a key of 0, gives empty text.
std::string shownAccel(GtkWidget* item) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (!GTK_IS_ACCEL_LABEL(child)) return "";
  guint key = 0;
  GdkModifierType mods{};
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(child), &key, &mods);
  if (key == 0) return "";
  char* name = gtk_accelerator_name(key, mods);
  std::string result = name;
  g_free(name);
  return result;
}

// Copies the children into a vector and frees GTK's list at once, so callers can index and loop
// without managing that list.
std::vector<GtkWidget*> children(GtkWidget* container) {
  std::vector<GtkWidget*> result;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* it = list; it != nullptr; it = it->next) result.push_back(GTK_WIDGET(it->data));
  g_list_free(list);
  return result;
}

// Searches each submenu, one level deep, for the entry whose kMenuIdKey data equals id. Standard
// items carry no id, so they are never found; nullptr comes back when nothing matches.
GtkWidget* findItem(GtkMenuBar* bar, const std::string& id) {
  for (GtkWidget* top : children(GTK_WIDGET(bar))) {
    GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top));
    for (GtkWidget* item : children(submenu)) {
      auto* itemId = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kMenuIdKey));
      if (itemId != nullptr && id == itemId) return item;
    }
  }
  return nullptr;
}

class NativeMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::gtkReady()) << "no display";
    window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(box));
    // GTK only lets accelerators act in a window that is on screen.
    gtk_widget_show_all(GTK_WIDGET(window));
    // Waits up to ten seconds, running the main loop without blocking, until the window is mapped.
    // Showing the window only requests mapping, and the accelerator tests need it on screen.
    gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!gtk_widget_get_mapped(GTK_WIDGET(window)) && g_get_monotonic_time() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
    }
    ASSERT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(window)));
    // The callbacks append to items and standards, which tests read back to see which actions
    // fired and in what order.
    menu = std::make_unique<NativeMenu>(
        window, box,
        MenuActions{[this](const std::string& id) { items.push_back(id); },
                    [this](StandardItem which) { standards.push_back(which); }});
  }
  // The menu is released first, while the window and box it was given still exist; destroying the
  // window then takes the box and its bar with it.
  void TearDown() override {
    menu.reset();
    if (window != nullptr) gtk_widget_destroy(GTK_WIDGET(window));
  }

  // Compares the installed bar with a table by position. ASSERT on the counts returns from this
  // helper before any index goes past either side. SCOPED_TRACE adds the menu and entry names to
  // any failure message.
  void expectMenu(const std::vector<ExpectedMenu>& expected) {
    ASSERT_NE(menu->bar(), nullptr);
    auto tops = children(GTK_WIDGET(menu->bar()));
    ASSERT_EQ(tops.size(), expected.size());
    for (std::size_t i = 0; i < tops.size(); ++i) {
      SCOPED_TRACE(expected[i].label);
      EXPECT_EQ(gtk_menu_item_get_label(GTK_MENU_ITEM(tops[i])), expected[i].label);
      auto entries = children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(tops[i])));
      ASSERT_EQ(entries.size(), expected[i].items.size());
      for (std::size_t j = 0; j < entries.size(); ++j) {
        const Expected& want = expected[i].items[j];
        SCOPED_TRACE(want.label + " / " + want.what);
        GtkWidget* entry = entries[j];
        if (want.what == "---") {
          EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(entry));
          continue;
        }
        EXPECT_EQ(gtk_menu_item_get_label(GTK_MENU_ITEM(entry)), want.label);
        auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(entry), kMenuIdKey));
        // A standard item is recognized only by the presence of kStandardItemKey data and the
        // absence of a custom id; the value of that data is not checked.
        if (want.what == "std") {
          EXPECT_EQ(id, nullptr);
          EXPECT_NE(g_object_get_data(G_OBJECT(entry), kStandardItemKey), nullptr);
        } else {
          ASSERT_NE(id, nullptr);
          EXPECT_EQ(std::string(id), want.what);
        }
        // A shownOnly entry must display its keys but have no binding. Every other entry must have
        // a real binding equal to the table, where empty text means none.
        if (want.shownOnly) {
          EXPECT_EQ(activeAccel(entry), "");
          EXPECT_EQ(shownAccel(entry), normalizedAccel(want.accel));
        } else {
          EXPECT_EQ(activeAccel(entry), normalizedAccel(want.accel));
        }
      }
    }
  }

  // Sends the key through the window's accel groups; the result is true only when some accelerator
  // handled it.
  bool press(guint key, GdkModifierType mods) {
    return gtk_accel_groups_activate(G_OBJECT(window), key, mods);
  }

  GtkWindow* window = nullptr;
  GtkBox* box = nullptr;
  std::unique_ptr<NativeMenu> menu;
  std::vector<std::string> items;
  std::vector<StandardItem> standards;
};

TEST_F(NativeMenuTest, EnglishMenuHasEveryLabelIdentifierAndAccelerator) {
  menu->install(buildMenu(Lang::En));
  expectMenu(englishMenu());
  // The About dialog's comments text is localized together with the menu.
  EXPECT_EQ(menu->about().comments, "A fast, fully local REST client");
}

TEST_F(NativeMenuTest, RussianMenuHasEveryLabelIdentifierAndAccelerator) {
  menu->install(buildMenu(Lang::Ru));
  expectMenu(russianMenu());
  EXPECT_EQ(menu->about().comments, "Быстрый и полностью локальный REST-клиент");
}

TEST_F(NativeMenuTest, ItemsReportTheirIdentifierOrStandardAction) {
  menu->install(buildMenu(Lang::En));
  // Each activation has reached its callback by the time the next line runs, so the order in items
  // follows the order of these calls.
  gtk_menu_item_activate(GTK_MENU_ITEM(findItem(menu->bar(), "cookies")));
  gtk_menu_item_activate(GTK_MENU_ITEM(findItem(menu->bar(), "close_window")));
  EXPECT_EQ(items, (std::vector<std::string>{"cookies", "close_window"}));

  // Top-level index 2 is Edit. Counting the separator at index 2 of that submenu, entries 4 and 0
  // are Copy and Undo.
  auto edit =
      children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(children(GTK_WIDGET(menu->bar()))[2])));
  gtk_menu_item_activate(GTK_MENU_ITEM(edit[4]));  // Copy
  gtk_menu_item_activate(GTK_MENU_ITEM(edit[0]));  // Undo
  EXPECT_EQ(standards, (std::vector<StandardItem>{StandardItem::Copy, StandardItem::Undo}));
}

TEST_F(NativeMenuTest, AcceleratorsActOnlyOnTheirOwnKeys) {
  menu->install(buildMenu(Lang::En));
  // Each press should fire once and report the matching id: Control+T gives new_request,
  // Control+Shift+W gives close_window, and Control+Return gives send.
  EXPECT_TRUE(press(GDK_KEY_t, GDK_CONTROL_MASK));
  EXPECT_TRUE(press(GDK_KEY_w, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_TRUE(press(GDK_KEY_Return, GDK_CONTROL_MASK));
  EXPECT_EQ(items, (std::vector<std::string>{"new_request", "close_window", "send"}));
  // Plain typing and the editing keys are left to the focused web view.
  for (guint key : {GDK_KEY_t, GDK_KEY_w, GDK_KEY_comma, GDK_KEY_Return}) {
    EXPECT_FALSE(press(key, GdkModifierType(0))) << key;
    EXPECT_FALSE(press(key, GDK_SHIFT_MASK)) << key;
  }
  // The editing shortcuts are only displayed, so Control with these letters must not reach either
  // callback.
  for (guint key : {GDK_KEY_c, GDK_KEY_v, GDK_KEY_x, GDK_KEY_z, GDK_KEY_a}) {
    EXPECT_FALSE(press(key, GDK_CONTROL_MASK)) << key;
  }
  // The count is still three and no standard action fired, so none of the refused presses
  // triggered anything.
  EXPECT_EQ(items.size(), 3u);
  EXPECT_TRUE(standards.empty());
}

TEST_F(NativeMenuTest, SwitchingLanguageReplacesTheWholeMenu) {
  menu->install(buildMenu(Lang::En));
  GtkMenuBar* english = menu->bar();
  // The weak pointer is set to nullptr when the English bar is finalized, so the check below shows
  // that the old bar was destroyed, not just hidden.
  g_object_add_weak_pointer(G_OBJECT(english), reinterpret_cast<gpointer*>(&english));

  menu->install(buildMenu(Lang::Ru));
  EXPECT_EQ(english, nullptr) << "the English bar is still alive";
  expectMenu(russianMenu());
  // The box holds only the new bar, so install replaced the previous bar rather than adding one
  // beside it.
  EXPECT_EQ(children(GTK_WIDGET(box)).size(), 1u);
  EXPECT_EQ(children(GTK_WIDGET(box))[0], GTK_WIDGET(menu->bar()));

  // The old accelerators went with the old bar: one press, one event.
  EXPECT_TRUE(press(GDK_KEY_t, GDK_CONTROL_MASK));
  EXPECT_EQ(items, (std::vector<std::string>{"new_request"}));
}

TEST_F(NativeMenuTest, AMenuThatCannotBeBuiltKeepsTheInstalledOne) {
  menu->install(buildMenu(Lang::En));
  GtkMenuBar* before = menu->bar();

  MenuBar broken = buildMenu(Lang::Ru);
  // The shortcut parser refuses Hyper, so building the first entry of the second submenu fails
  // partway through.
  broken.submenus[1].children[0].shortcut = "CmdOrCtrl+Hyper+T";
  EXPECT_THROW(menu->install(broken), AppError);

  // The bar pointer, its contents, the box's single child and the working Control+T binding should
  // all be unchanged after the failed install.
  EXPECT_EQ(menu->bar(), before);
  expectMenu(englishMenu());
  EXPECT_EQ(children(GTK_WIDGET(box)).size(), 1u);
  EXPECT_TRUE(press(GDK_KEY_t, GDK_CONTROL_MASK));
  EXPECT_EQ(items, (std::vector<std::string>{"new_request"}));
}

}  // namespace
}  // namespace qd
