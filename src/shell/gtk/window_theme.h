#pragma once

#include <string>

namespace qd {

// "light" or "dark" fixes the window's GTK theme variant; anything else follows the system again.
void setWindowTheme(const std::string& theme);

}  // namespace qd
