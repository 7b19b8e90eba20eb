/*
 * Renders the menu model as a GTK menu bar and routes clicks on its items to the window's
 * MenuActions. install builds every submenu into a fresh bar and accelerator group, tagging each
 * item with either its model id or its standard-item number, and touches the installed bar and
 * group only after the whole model has rendered. onActivate reads those tags back to pick the
 * action. Standard items get fixed keys from standardKeys; model items get keys parsed from their
 * shortcut text.
 */
#include "shell/gtk/native_menu.h"

#include <optional>

#include "lib/app_error.h"
#include "shell/gtk/shortcut.h"

namespace qd {

namespace {

// install leaves these four standard items out of the bar; every other one is rendered.
bool existsOnLinux(StandardItem which) {
  switch (which) {
    case StandardItem::Services:
    case StandardItem::Hide:
    case StandardItem::HideOthers:
    case StandardItem::ShowAll:
      return false;
    default:
      return true;
  }
}

// The usual GNOME keys of the standard items. Edit keys are only shown: the web view handles
// them itself, so the page's editors keep their own undo history and clipboard handling.
struct StandardKeys {
  // Bound through the accelerator group, so the key itself activates the item; shownOnly is only
  // drawn beside the label, so its key press goes on to the web view.
  std::optional<Accelerator> active;
  std::optional<Accelerator> shownOnly;
};

StandardKeys standardKeys(StandardItem which) {
  auto ctrl = [](guint key, int extra = 0) {
    return Accelerator{key, GdkModifierType(GDK_CONTROL_MASK | extra)};
  };
  switch (which) {
    case StandardItem::Quit:
      return {ctrl(GDK_KEY_q), std::nullopt};
    case StandardItem::FullScreen:
      return {Accelerator{GDK_KEY_F11, GdkModifierType(0)}, {}};
    case StandardItem::Undo:
      return {std::nullopt, ctrl(GDK_KEY_z)};
    case StandardItem::Redo:
      return {std::nullopt, ctrl(GDK_KEY_z, GDK_SHIFT_MASK)};
    case StandardItem::Cut:
      return {std::nullopt, ctrl(GDK_KEY_x)};
    case StandardItem::Copy:
      return {std::nullopt, ctrl(GDK_KEY_c)};
    case StandardItem::Paste:
      return {std::nullopt, ctrl(GDK_KEY_v)};
    case StandardItem::SelectAll:
      return {std::nullopt, ctrl(GDK_KEY_a)};
    // Standard items not listed above get no key at all.
    default:
      return {};
  }
}

GtkAccelLabel* accelLabelOf(GtkWidget* item) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  // Null when the item's child is not an accel label, in which case the shown-only key is simply
  // not drawn.
  return GTK_IS_ACCEL_LABEL(child) ? GTK_ACCEL_LABEL(child) : nullptr;
}

}  // namespace

NativeMenu::NativeMenu(GtkWindow* window, GtkBox* container, MenuActions actions)
    : window_(window), container_(container), actions_(std::move(actions)) {}

NativeMenu::~NativeMenu() {
  // Only the group is held here; the bar belongs to the container it was packed into.
  if (accelGroup_ != nullptr) g_object_unref(accelGroup_);
}

void NativeMenu::onActivate(GtkMenuItem* item, gpointer data) {
  auto* self = static_cast<NativeMenu*>(data);
  // An id tag wins over a standard tag; with no matching action set, the click is dropped.
  if (const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kMenuIdKey))) {
    if (self->actions_.item) self->actions_.item(id);
    return;
  }
  gpointer standard = g_object_get_data(G_OBJECT(item), kStandardItemKey);
  if (standard != nullptr && self->actions_.standard) {
    // The tag was stored as the enum value plus one, since a stored zero would read back as null,
    // the same as no tag.
    self->actions_.standard(static_cast<StandardItem>(GPOINTER_TO_INT(standard) - 1));
  }
}

void NativeMenu::install(const MenuBar& model) {
  // Everything below is built off-screen; a throw leaves only floating widgets to sink.
  GtkAccelGroup* group = gtk_accel_group_new();
  GtkWidget* bar = gtk_menu_bar_new();
  // Sinking the floating reference makes the bar owned here, so the catch block can destroy it if
  // rendering throws.
  g_object_ref_sink(bar);
  try {
    for (const MenuEntry& submenu : model.submenus) {
      GtkWidget* top = gtk_menu_item_new_with_label(submenu.label.c_str());
      GtkWidget* menu = gtk_menu_new();
      gtk_menu_set_accel_group(GTK_MENU(menu), group);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
      gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);

      // A separator is only placed between two items, so none leads, trails or doubles up once
      // the items this platform lacks are left out.
      bool pendingSeparator = false;
      bool any = false;
      for (const MenuEntry& entry : submenu.children) {
        if (entry.kind == MenuEntry::Kind::Separator) {
          pendingSeparator = true;
          continue;
        }
        // Skipped items leave pendingSeparator as it was: [Hide, Separator, Quit] gives only Quit,
        // since no shown item came before the separator.
        if (entry.kind == MenuEntry::Kind::Standard && !existsOnLinux(entry.standard)) continue;
        if (entry.kind == MenuEntry::Kind::Submenu) {
          throw AppError::message("nested submenus are not supported: " + entry.label);
        }
        // [Copy, Separator, Separator, Paste] gives one separator, since both separators set the
        // same flag and Paste clears it.
        if (pendingSeparator && any) {
          gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        }
        pendingSeparator = false;
        any = true;

        GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
        std::optional<Accelerator> active;
        std::optional<Accelerator> shownOnly;
        if (entry.kind == MenuEntry::Kind::Item) {
          g_object_set_data_full(G_OBJECT(item), kMenuIdKey, g_strdup(entry.id.c_str()), g_free);
          // parseShortcut throws AppError for an unknown modifier or key, and the catch below then
          // leaves the installed menu as it was.
          if (!entry.shortcut.empty()) active = parseShortcut(entry.shortcut);
        } else {
          g_object_set_data(G_OBJECT(item), kStandardItemKey,
                            GINT_TO_POINTER(static_cast<int>(entry.standard) + 1));
          StandardKeys keys = standardKeys(entry.standard);
          active = keys.active;
          shownOnly = keys.shownOnly;
        }
        if (active) {
          gtk_widget_add_accelerator(item, "activate", group, active->key, active->mods,
                                     GTK_ACCEL_VISIBLE);
        } else if (shownOnly) {
          if (GtkAccelLabel* label = accelLabelOf(item)) {
            gtk_accel_label_set_accel(label, shownOnly->key, shownOnly->mods);
          }
        }
        g_signal_connect(item, "activate", G_CALLBACK(onActivate), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
      }
    }
  } catch (...) {
    // Destroy tears down the partial bar and its submenus; the unrefs release the references taken
    // above.
    gtk_widget_destroy(bar);
    g_object_unref(bar);
    g_object_unref(group);
    throw;
  }

  if (bar_ != nullptr) gtk_widget_destroy(GTK_WIDGET(bar_));
  if (accelGroup_ != nullptr) {
    // The old group is detached so its keys stop firing before the new group is added.
    gtk_window_remove_accel_group(window_, accelGroup_);
    g_object_unref(accelGroup_);
  }
  bar_ = GTK_MENU_BAR(bar);
  accelGroup_ = group;
  about_ = model.about;
  gtk_window_add_accel_group(window_, accelGroup_);
  gtk_box_pack_start(container_, bar, FALSE, FALSE, 0);
  // Position 0 keeps the bar above whatever the container already holds.
  gtk_box_reorder_child(container_, bar, 0);
  gtk_widget_show_all(bar);
  g_object_unref(bar);  // the container holds it now
}

}  // namespace qd
