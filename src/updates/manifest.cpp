/*
 * Turns the JSON update manifest into the UpdateInfo that applies to this build. readManifest
 * checks in a fixed order: that the text parses to an object, that the version is semantic, that
 * it is newer than the running one, that the platforms object exists, that it has an entry for
 * this platform, that the url and signature are strings, and that the url is HTTPS. A version that
 * is not newer and a missing platform entry both yield nothing rather than an error.
 * currentPlatformKey builds the lookup key from compile-time OS and architecture macros.
 */
#include "updates/manifest.h"

#include "lib/app_error.h"
#include "lib/json.h"
#include "updates/semver.h"
#include "updates/update_address.h"

namespace qd {

namespace {

// A missing key and a JSON null both count as absent. Any other non-string value throws, so
// "notes": 5 fails the whole manifest while "notes": null gives nullopt.
std::optional<std::string> optionalString(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw AppError::message(std::string("The update manifest's \"") + key + "\" is not a string");
  }
  return it->get<std::string>();
}

}  // namespace

std::string currentPlatformKey() {
#if defined(__x86_64__)
  const char* arch = "x86_64";
#elif defined(__aarch64__)
  const char* arch = "aarch64";
#elif defined(__arm__)
  const char* arch = "armv7";
#elif defined(__i386__)
  const char* arch = "i686";
#else
  const char* arch = "unknown";
#endif
#if defined(__APPLE__)
  return std::string("darwin-") + arch;
#else
  return std::string("linux-") + arch;
#endif
}

std::optional<UpdateInfo> readManifest(std::string_view text, std::string_view runningVersion,
                                       std::string_view platform) {
  Json manifest;
  try {
    manifest = parseJson(text);
  } catch (const AppError& error) {
    // Keeps the parser's own text after the manifest prefix, so the reason stays visible.
    throw AppError::message("The update manifest is unreadable: " + error.text());
  }
  if (!manifest.is_object()) throw AppError::message("The update manifest is not a JSON object");

  auto version = optionalString(manifest, "version");
  if (!version) throw AppError::message("The update manifest has no version");
  auto offered = parseSemVer(*version);
  if (!offered) {
    throw AppError::message("The update manifest's version \"" + *version +
                            "\" is not a semantic version");
  }
  auto running = parseSemVer(runningVersion);
  if (!running) throw AppError::message("The running version is not a semantic version");
  // Equal versions are not newer: an offered 1.2.0 against a running 1.2.0 compares to 0 and
  // returns nothing. Because this check comes first, a manifest that is not newer is accepted even
  // if its platforms section is missing or malformed.
  if (compareSemVer(*offered, *running) <= 0) return std::nullopt;

  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) {
    throw AppError::message("The update manifest has no platforms");
  }
  auto entry = platforms->find(std::string(platform));
  // A build whose key is absent (for example "linux-armv7" when the manifest lists only
  // "linux-x86_64") simply gets no update.
  if (entry == platforms->end()) return std::nullopt;
  if (!entry->is_object()) {
    throw AppError::message("The update manifest's entry for " + std::string(platform) +
                            " is not an object");
  }
  auto url = optionalString(*entry, "url");
  auto signature = optionalString(*entry, "signature");
  if (!url || !signature) {
    throw AppError::message("The update manifest's entry for " + std::string(platform) +
                            " needs a url and a signature");
  }
  if (!isHttpsAddress(*url)) {
    throw AppError::message("The update download address is not HTTPS: " + *url);
  }

  UpdateInfo update;
  update.version = *version;
  update.notes = optionalString(manifest, "notes");
  // A missing pub_date becomes an empty string, while notes stays optional.
  update.pubDate = optionalString(manifest, "pub_date").value_or("");
  update.url = std::move(*url);
  update.signature = std::move(*signature);
  return update;
}

}  // namespace qd
