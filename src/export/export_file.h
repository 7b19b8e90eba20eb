#pragma once

#include <string>
#include <string_view>

namespace qd {

// Creates or replaces the file at path with text. The text goes to a new file beside it first and
// is renamed over path only once it is completely on disk, so a failed write (full disk, no
// permission) leaves whatever was at path before. Fails with AppError::io carrying the file
// system's error text.
void writeExportFile(const std::string& path, std::string_view text);

}  // namespace qd
