#pragma once

#include <string>
#include <string_view>

namespace qd::postman {

bool isValidUtf8(std::string_view bytes);
// Invalid sequences become U+FFFD, as file names from the file system are shown.
std::string utf8Lossy(std::string_view bytes);
// ZIP tools that predate the UTF-8 flag wrote names in the DOS code page.
std::string decodeCp437(std::string_view bytes);
// Trims Unicode white space (not only ASCII) at both ends of valid UTF-8 text.
std::string_view trimUnicode(std::string_view text);

}  // namespace qd::postman
