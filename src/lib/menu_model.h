#pragma once

#include <string>
#include <vector>

#include "lib/language.h"

namespace qd {

// Platform actions that act natively and never reach the menu-event handler.
enum class StandardItem {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  FullScreen,
  Minimize,
  Zoom,
};

struct MenuEntry {
  enum class Kind { Item, Standard, Separator, Submenu };
  Kind kind = Kind::Item;
  std::string id;        // custom items only
  std::string label;     // items, standard items, submenus
  std::string shortcut;  // "CmdOrCtrl+Shift+N" notation; empty when none
  StandardItem standard = StandardItem::About;
  std::vector<MenuEntry> children;  // submenus only
};

struct AboutData {
  std::string name;
  std::string version;
  std::string comments;
};

struct MenuBar {
  std::vector<MenuEntry> submenus;
  AboutData about;
};

// The whole native menu as data in one language; the shells render it.
MenuBar buildMenu(Lang lang);

// The identifier that closes the window instead of reaching the page.
inline constexpr const char* kCloseWindowId = "close_window";

}  // namespace qd
