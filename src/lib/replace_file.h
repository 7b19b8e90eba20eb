#pragma once

#include <string>
#include <string_view>

namespace qd {

// Creates or replaces the file at path with bytes (an export, a saved response body). They go to a
// new file beside it first and are renamed over path only once completely on disk, so a failed
// write (full disk, no permission) leaves whatever was at path before. Fails with AppError::io
// carrying the file system's error text.
void replaceFile(const std::string& path, std::string_view bytes);

}  // namespace qd
