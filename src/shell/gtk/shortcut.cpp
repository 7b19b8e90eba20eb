/*
 * Parses shortcut text such as "CmdOrCtrl+Shift+S" into a GDK key value and modifier mask; an
 * unknown modifier or key throws AppError naming the part and the whole text.
 */
#include "shell/gtk/shortcut.h"

#include <string>

#include "lib/app_error.h"

namespace qd {

namespace {

// 0 means an unknown name, which parseShortcut rejects.
guint keyFromName(const std::string& name) {
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c == ',') return GDK_KEY_comma;
    if (c == '.') return GDK_KEY_period;
    if (c == '/') return GDK_KEY_slash;
    if (c == '\\') return GDK_KEY_backslash;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // Letters are lowered, so "S" and "s" both give GDK_KEY_s.
      return gdk_keyval_to_lower(gdk_unicode_to_keyval(c));
    }
    return 0;
  }
  if (name == "Enter" || name == "Return") return GDK_KEY_Return;
  if (name == "Backslash") return GDK_KEY_backslash;
  if (name == "Comma") return GDK_KEY_comma;
  if (name == "Space") return GDK_KEY_space;
  if (name == "Tab") return GDK_KEY_Tab;
  if (name == "Escape") return GDK_KEY_Escape;
  // "F5" gives GDK_KEY_F5; a name GDK does not know comes back as VoidSymbol and maps to 0.
  if (name.size() <= 3 && name[0] == 'F') {
    guint key = gdk_keyval_from_name(name.c_str());
    return key == GDK_KEY_VoidSymbol ? 0 : key;
  }
  return 0;
}

}  // namespace

Accelerator parseShortcut(std::string_view text) {
  Accelerator result;
  std::string rest(text);
  while (true) {
    // "Ctrl+Shift+F5" loops twice, taking Ctrl and then Shift, and leaves "F5" as the key; an
    // empty text leaves an empty key, which is rejected below.
    auto plus = rest.find('+', 1);  // a lone "+" key would sit at position 0
    if (plus == std::string::npos) break;
    std::string modifier = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (modifier == "CmdOrCtrl" || modifier == "CommandOrControl" || modifier == "Ctrl" ||
        modifier == "Control") {
      // Modifiers are OR'd in, so "Ctrl+Control+A" is the same as "Ctrl+A".
      result.mods = GdkModifierType(result.mods | GDK_CONTROL_MASK);
    } else if (modifier == "Shift") {
      result.mods = GdkModifierType(result.mods | GDK_SHIFT_MASK);
    } else if (modifier == "Alt" || modifier == "Option") {
      result.mods = GdkModifierType(result.mods | GDK_MOD1_MASK);
    } else {
      throw AppError::message("unknown shortcut modifier `" + modifier + "` in `" +
                              std::string(text) + "`");
    }
  }
  result.key = keyFromName(rest);
  if (result.key == 0) {
    throw AppError::message("unknown shortcut key `" + rest + "` in `" + std::string(text) + "`");
  }
  return result;
}

}  // namespace qd
