#pragma once

#include <string>
#include <string_view>

// File names from the file system are shown with lib's utf8Lossy.
#include "lib/utf8.h"

namespace qd::postman {

// ZIP tools that predate the UTF-8 flag wrote names in the DOS code page.
std::string decodeCp437(std::string_view bytes);
// Trims Unicode white space (not only ASCII) at both ends of valid UTF-8 text.
std::string_view trimUnicode(std::string_view text);

}  // namespace qd::postman
