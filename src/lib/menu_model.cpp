/*
 * Describes the application's native menu bar as plain data in one language. A Builder holding the
 * language chooses one label from each English/Russian pair. Custom items carry an id and a
 * shortcut string, which may be empty. Standard items carry a StandardItem, and submenus own their
 * children. buildMenu appends six submenus in a fixed order (application, File, Edit, Request,
 * View, Window) and fills the about data from the name and version constants.
 */
#include "lib/menu_model.h"

#include "lib/version.h"

namespace qd {

namespace {

// Holds only the language; every label below is chosen through pick.
struct Builder {
  Lang lang;
  // Returns one of the two literals; the caller's assignment copies it into a std::string.
  const char* pick(const char* en, const char* ru) const { return lang == Lang::Ru ? ru : en; }

  // Custom entry: the id names the action, and the shortcut uses the "CmdOrCtrl+…" notation or is
  // empty.
  MenuEntry item(const char* id, const char* shortcut, const char* en, const char* ru) const {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Item;
    e.id = id;
    e.shortcut = shortcut;
    e.label = pick(en, ru);
    return e;
  }
  // Platform entry: it gets a label and its StandardItem, but no id or shortcut.
  MenuEntry standard(StandardItem which, const char* en, const char* ru) const {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Standard;
    e.standard = which;
    e.label = pick(en, ru);
    return e;
  }
  // Static, because a separator has no label and needs no language.
  static MenuEntry separator() {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Separator;
    return e;
  }
  // The children are taken by value and moved into the entry.
  MenuEntry submenu(const char* en, const char* ru, std::vector<MenuEntry> children) const {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Submenu;
    e.label = pick(en, ru);
    e.children = std::move(children);
    return e;
  }
};

}  // namespace

MenuBar buildMenu(Lang lang) {
  Builder b{lang};
  MenuBar bar;
  // The about data uses the app name and build version unchanged and translates only the
  // description.
  bar.about = AboutData{kAppName, kVersion,
                        b.pick("A fast, fully local REST client",
                               "Быстрый и полностью локальный REST-клиент")};
  // The application menu has the same title in both languages and mixes standard items with the
  // update and settings items.
  bar.submenus.push_back(b.submenu(
      "Quenderby", "Quenderby",
      {
          b.standard(StandardItem::About, "About Quenderby", "О программе Quenderby"),
          b.item("check_updates", "", "Check for Updates…", "Проверить обновления…"),
          Builder::separator(),
          b.item("settings", "CmdOrCtrl+,", "Settings…", "Настройки…"),
          Builder::separator(),
          b.standard(StandardItem::Services, "Services", "Службы"),
          Builder::separator(),
          b.standard(StandardItem::Hide, "Hide Quenderby", "Скрыть Quenderby"),
          b.standard(StandardItem::HideOthers, "Hide Others", "Скрыть остальные"),
          b.standard(StandardItem::ShowAll, "Show All", "Показать все"),
          Builder::separator(),
          b.standard(StandardItem::Quit, "Quit Quenderby", "Завершить Quenderby"),
      }));
  // Close Window uses kCloseWindowId instead of a literal, because that identifier closes the
  // window rather than reaching the page.
  bar.submenus.push_back(b.submenu(
      "File", "Файл",
      {
          b.item("new_request", "CmdOrCtrl+T", "New Request", "Новый запрос"),
          b.item("new_collection", "CmdOrCtrl+Shift+N", "New Collection", "Новая коллекция"),
          b.item("new_environment", "", "New Environment", "Новое окружение"),
          Builder::separator(),
          b.item("import", "CmdOrCtrl+O", "Import…", "Импорт…"),
          Builder::separator(),
          b.item("save", "CmdOrCtrl+S", "Save", "Сохранить"),
          b.item("close_tab", "CmdOrCtrl+W", "Close Tab", "Закрыть вкладку"),
          b.item(kCloseWindowId, "CmdOrCtrl+Shift+W", "Close Window", "Закрыть окно"),
      }));
  // Every Edit entry is a standard item, so editing acts natively in focused text fields.
  bar.submenus.push_back(b.submenu("Edit", "Правка",
                                   {
                                       b.standard(StandardItem::Undo, "Undo", "Отменить"),
                                       b.standard(StandardItem::Redo, "Redo", "Повторить"),
                                       Builder::separator(),
                                       b.standard(StandardItem::Cut, "Cut", "Вырезать"),
                                       b.standard(StandardItem::Copy, "Copy", "Скопировать"),
                                       b.standard(StandardItem::Paste, "Paste", "Вставить"),
                                       b.standard(StandardItem::SelectAll, "Select All",
                                                  "Выбрать все"),
                                   }));
  // The Cookies label is identical in both languages.
  bar.submenus.push_back(b.submenu(
      "Request", "Запрос",
      {
          b.item("send", "CmdOrCtrl+Enter", "Send", "Отправить"),
          b.item("focus_url", "CmdOrCtrl+L", "Edit URL", "Изменить URL"),
          b.item("copy_curl", "CmdOrCtrl+Shift+C", "Copy as cURL", "Скопировать как cURL"),
          Builder::separator(),
          b.item("cookies", "", "Cookies…", "Cookies…"),
          b.item("search", "CmdOrCtrl+K", "Search Requests…", "Найти запрос…"),
      }));
  // Sidebar and layout toggles are custom items, while full screen is left to the platform.
  bar.submenus.push_back(b.submenu(
      "View", "Вид",
      {
          b.item("toggle_sidebar", "CmdOrCtrl+Backslash", "Toggle Sidebar",
                 "Показать или скрыть боковую панель"),
          b.item("toggle_layout", "CmdOrCtrl+Alt+L", "Response Below / Beside",
                 "Ответ снизу / справа"),
          Builder::separator(),
          b.standard(StandardItem::FullScreen, "Toggle Full Screen", "Полноэкранный режим"),
      }));
  // Window holds only standard items.
  bar.submenus.push_back(
      b.submenu("Window", "Окно",
                {
                    b.standard(StandardItem::Minimize, "Minimize", "Свернуть"),
                    b.standard(StandardItem::Zoom, "Zoom", "Изменить масштаб"),
                }));
  // The result depends only on lang, so each call rebuilds the same structure.
  return bar;
}

}  // namespace qd
