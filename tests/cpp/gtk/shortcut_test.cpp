/*
 * Checks parseShortcut on the menu's shortcut notation. Each accepted text must give the GDK key
 * and modifier mask listed: CmdOrCtrl and Ctrl both map to Control, Alt maps to GDK_MOD1_MASK,
 * letters map to lower-case keys, and named keys such as Enter and Backslash map to their GDK
 * keys. Text it cannot express must throw AppError.
 */
#include "shell/gtk/shortcut.h"

#include <gtest/gtest.h>

#include "lib/app_error.h"

namespace qd {
namespace {

TEST(ShortcutTest, ReadsTheMenuNotation) {
  struct Case {
    const char* text;
    guint key;
    int mods;
  };
  const Case cases[] = {
      {"CmdOrCtrl+T", GDK_KEY_t, GDK_CONTROL_MASK},
      {"CmdOrCtrl+Shift+N", GDK_KEY_n, GDK_CONTROL_MASK | GDK_SHIFT_MASK},
      {"CmdOrCtrl+Alt+L", GDK_KEY_l, GDK_CONTROL_MASK | GDK_MOD1_MASK},
      {"CmdOrCtrl+Enter", GDK_KEY_Return, GDK_CONTROL_MASK},
      {"CmdOrCtrl+Backslash", GDK_KEY_backslash, GDK_CONTROL_MASK},
      {"CmdOrCtrl+,", GDK_KEY_comma, GDK_CONTROL_MASK},
      {"F11", GDK_KEY_F11, 0},
      {"Ctrl+1", GDK_KEY_1, GDK_CONTROL_MASK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Accelerator accel = parseShortcut(c.text);
    EXPECT_EQ(accel.key, c.key);
    // The mask is compared as an int, so a missing or extra modifier bit fails the case.
    EXPECT_EQ(static_cast<int>(accel.mods), c.mods);
  }
}

TEST(ShortcutTest, RefusesWhatItCannotExpress) {
  for (const char* text : {"", "CmdOrCtrl+", "Hyper+T", "CmdOrCtrl+Nonsense", "CmdOrCtrl+é"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseShortcut(text), AppError);
  }
}

}  // namespace
}  // namespace qd
