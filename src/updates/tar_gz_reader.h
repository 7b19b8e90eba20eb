#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace qd {

using ByteSink = std::function<void(const char* data, std::size_t length)>;

// Streams the first regular file whose last path component is `fileName` out of a .tar.gz held
// in memory, piece by piece into `sink`. Throws AppError when the archive is damaged or holds no
// such file.
void extractFromTarGz(std::string_view archive, std::string_view fileName, const ByteSink& sink);

}  // namespace qd
