#pragma once

#include <string>
#include <string_view>

#include "postman/import_context.h"

namespace qd::postman {

// Files of more than 256 MiB are refused; exactly 256 MiB is still read.
inline constexpr std::uint64_t kMaxFileSize = 256ull * 1024 * 1024;
// All entries of one archive together: they are all held in memory before the first is planned.
inline constexpr std::uint64_t kMaxArchiveUnpacked = 512ull * 1024 * 1024;

// Walks a chosen path: a folder is walked, anything else imported as a chosen file.
void importPath(ImportContext& ctx, const std::string& path);
// Bytes from a file, an archive entry or pasted text. insideFolder marks inputs the user did not
// pick one by one: those that are plainly not JSON are passed over without a report line.
// owner, when given, holds bytes and may be emptied once the document no longer needs its text.
void importBytes(ImportContext& ctx, const std::string& source, std::string_view bytes,
                 bool insideFolder, int zipLevel, std::string* owner = nullptr);

}  // namespace qd::postman
