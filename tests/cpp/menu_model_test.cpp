/*
 * Checks that buildMenu builds the whole menu bar, in order, for English and for Russian, and that
 * render fills placeholders and langFromCode maps codes to languages. flatten turns a MenuBar into
 * one string per submenu header and per entry. Each tree is then compared as a single vector, so
 * an added, dropped or reordered entry shows up as one difference.
 */
#include <gtest/gtest.h>

#include "lib/language.h"
#include "lib/menu_model.h"

namespace qd {
namespace {

// One line per entry: "id|shortcut|label" for items, "std:label" for standard items, "-" for
// separators, so a whole tree compares at a glance.
std::vector<std::string> flatten(const MenuBar& bar) {
  std::vector<std::string> out;
  for (const auto& sub : bar.submenus) {
    // Submenu headers are put in brackets, so the entries of one submenu cannot be mistaken for
    // the header of the next one.
    out.push_back("[" + sub.label + "]");
    for (const auto& e : sub.children) {
      // Each MenuEntry kind gets its own prefix, so a Standard item and a Submenu with the same
      // label still differ. An Item with no shortcut shows two bars side by side, as in
      // check_updates||Check for Updates….
      switch (e.kind) {
        case MenuEntry::Kind::Item: out.push_back(e.id + "|" + e.shortcut + "|" + e.label); break;
        case MenuEntry::Kind::Standard: out.push_back("std:" + e.label); break;
        case MenuEntry::Kind::Separator: out.push_back("-"); break;
        // Only the label of a nested submenu is recorded and its children are not walked, so a
        // change inside a nested submenu would not show here.
        case MenuEntry::Kind::Submenu: out.push_back("sub:" + e.label); break;
      }
    }
  }
  return out;
}

TEST(MenuModel, EnglishTree) {
  MenuBar bar = buildMenu(Lang::En);
  // The ids and shortcuts listed here come back unchanged in the Russian tree, in the same order;
  // only the labels and submenu names differ.
  EXPECT_EQ(flatten(bar), (std::vector<std::string>{
                              "[Quenderby]", "std:About Quenderby",
                              "check_updates||Check for Updates…", "-",
                              "settings|CmdOrCtrl+,|Settings…", "-", "std:Services", "-",
                              "std:Hide Quenderby", "std:Hide Others", "std:Show All", "-",
                              "std:Quit Quenderby",
                              "[File]", "new_request|CmdOrCtrl+T|New Request",
                              "new_collection|CmdOrCtrl+Shift+N|New Collection",
                              "new_environment||New Environment", "-", "import|CmdOrCtrl+O|Import…",
                              "-", "save|CmdOrCtrl+S|Save", "close_tab|CmdOrCtrl+W|Close Tab",
                              "close_window|CmdOrCtrl+Shift+W|Close Window",
                              "[Edit]", "std:Undo", "std:Redo", "-", "std:Cut", "std:Copy",
                              "std:Paste", "std:Select All",
                              "[Request]", "send|CmdOrCtrl+Enter|Send", "focus_url|CmdOrCtrl+L|Edit URL",
                              "copy_curl|CmdOrCtrl+Shift+C|Copy as cURL", "-", "cookies||Cookies…",
                              "search|CmdOrCtrl+K|Search Requests…",
                              "[View]", "toggle_sidebar|CmdOrCtrl+Backslash|Toggle Sidebar",
                              "toggle_layout|CmdOrCtrl+Alt+L|Response Below / Beside", "-",
                              "std:Toggle Full Screen",
                              "[Window]", "std:Minimize", "std:Zoom"}));
  EXPECT_EQ(bar.about.name, "Quenderby");
  EXPECT_EQ(bar.about.version, "0.1.3");
  EXPECT_EQ(bar.about.comments, "A fast, fully local REST client");
}

TEST(MenuModel, RussianTree) {
  MenuBar bar = buildMenu(Lang::Ru);
  // Standard items carry translated labels too, while a few labels, such as Cookies…, read the
  // same in both languages.
  EXPECT_EQ(flatten(bar), (std::vector<std::string>{
                              "[Quenderby]", "std:О программе Quenderby",
                              "check_updates||Проверить обновления…", "-",
                              "settings|CmdOrCtrl+,|Настройки…", "-", "std:Службы", "-",
                              "std:Скрыть Quenderby", "std:Скрыть остальные", "std:Показать все", "-",
                              "std:Завершить Quenderby",
                              "[Файл]", "new_request|CmdOrCtrl+T|Новый запрос",
                              "new_collection|CmdOrCtrl+Shift+N|Новая коллекция",
                              "new_environment||Новое окружение", "-", "import|CmdOrCtrl+O|Импорт…",
                              "-", "save|CmdOrCtrl+S|Сохранить",
                              "close_tab|CmdOrCtrl+W|Закрыть вкладку",
                              "close_window|CmdOrCtrl+Shift+W|Закрыть окно",
                              "[Правка]", "std:Отменить", "std:Повторить", "-", "std:Вырезать",
                              "std:Скопировать", "std:Вставить", "std:Выбрать все",
                              "[Запрос]", "send|CmdOrCtrl+Enter|Отправить",
                              "focus_url|CmdOrCtrl+L|Изменить URL",
                              "copy_curl|CmdOrCtrl+Shift+C|Скопировать как cURL", "-",
                              "cookies||Cookies…", "search|CmdOrCtrl+K|Найти запрос…",
                              "[Вид]", "toggle_sidebar|CmdOrCtrl+Backslash|Показать или скрыть боковую панель",
                              "toggle_layout|CmdOrCtrl+Alt+L|Ответ снизу / справа", "-",
                              "std:Полноэкранный режим",
                              "[Окно]", "std:Свернуть", "std:Изменить масштаб"}));
  // Only the comments field of about is checked here; the English test already covers name and
  // version.
  EXPECT_EQ(bar.about.comments, "Быстрый и полностью локальный REST-клиент");
}

TEST(LocalizedText, ReplacesEveryPlaceholderInTheChosenLanguage) {
  LocalizedText copy{"{name} Copy", "{name} (копия)"};
  // The key is given without braces, and render matches it as {name} inside the chosen language's
  // text.
  EXPECT_EQ(render(copy, Lang::En, "name", "Users"), "Users Copy");
  EXPECT_EQ(render(copy, Lang::Ru, "name", "Users"), "Users (копия)");
  LocalizedText twice{"{n} and {n}", "{n} и {n}"};
  // Replacing {n} with the text {n} must leave the string unchanged and finish. A render that
  // searched again inside an inserted value would loop forever here.
  EXPECT_EQ(render(twice, Lang::En, "n", "{n}"), "{n} and {n}");
  // With no key and no value, the chosen language's text comes back as it is.
  EXPECT_EQ(render(LocalizedText{"plain", "просто"}, Lang::Ru), "просто");
  EXPECT_EQ(langFromCode("ru"), Lang::Ru);
  // Only the exact lowercase code ru selects Russian. Upper case, a trailing space, an empty code
  // and any other code all fall back to English.
  for (const char* other : {"RU", "en", "de", "", "ru "}) EXPECT_EQ(langFromCode(other), Lang::En);
}

}  // namespace
}  // namespace qd
