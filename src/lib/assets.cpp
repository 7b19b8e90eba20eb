/*
 * Looks up embedded page files by path and builds the Content-Security-Policy string.
 */
#include "lib/assets.h"

namespace qd {

const Asset* findAsset(std::string_view path) {
  if (path.empty() || path == "/") path = "/index.html";
  // Linear scan of the embedded table; the first entry with an equal path wins.
  for (std::size_t i = 0; i < kAssetCount; ++i) {
    if (path == kAssets[i].path) return &kAssets[i];
  }
  return nullptr;
}

std::string contentSecurityPolicy() {
  return std::string("default-src 'self'; script-src 'self' '") + kThemeScriptHash +
         "'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
         "connect-src 'self'";
}

}  // namespace qd
