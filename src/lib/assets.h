#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qd {

// A file of the page, carried inside the binary (generated from ui/dist at build time).
struct Asset {
  const char* path;  // "/index.html", "/assets/index.js", ...
  const char* mime;  // full Content-Type value
  const unsigned char* data;
  std::size_t size;
};

// Provided by the generated source (scripts/embed-assets.mjs).
extern const Asset kAssets[];
extern const std::size_t kAssetCount;
// "sha256-<base64>" of the host document's inline theme script, for the CSP.
extern const char* const kThemeScriptHash;

// "/" means "/index.html". nullptr when there is no such file.
const Asset* findAsset(std::string_view path);

// The policy every page response carries: scripts from the app origin plus the one inline theme
// script by hash, connections only to the app origin (which is where the command channel lives).
std::string contentSecurityPolicy();

}  // namespace qd
