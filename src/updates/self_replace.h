#pragma once

#include <functional>
#include <string>

#include "updates/tar_gz_reader.h"

namespace qd {

// The running executable's real path, read from /proc/self/exe.
std::string runningExecutablePath();

// Writes new contents beside `target` (a temporary file in the same folder), gives it the
// target's permission bits and renames it over the target in one step, so the target is at every
// moment either the old file or the complete new one. `write` feeds the contents to its sink.
// On failure the target is untouched and the temporary file is removed. Throws AppError.
void replaceFileAtomically(const std::string& target,
                           const std::function<void(const ByteSink&)>& write);

// Replaces this process with `executable`, given this process's own arguments. Returns only by
// throwing AppError when the exec fails.
[[noreturn]] void execWithSameArguments(const std::string& executable);

}  // namespace qd
