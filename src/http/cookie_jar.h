#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "http/cookie.h"

namespace qd {

// The persistent jar in the `cookies` table. Every function expects the caller to hold the
// database lock (Db::with) and lets SQLite failures escape as exceptions.

inline constexpr const char* kCookieNeedsDomainAndName = "A cookie needs a domain and a name";

// Deletes cookies whose expiry is above 0 and not later than nowSeconds.
void removeExpiredCookies(Connection& db, std::int64_t nowSeconds);

// Removes expired cookies, then returns all, ordered by domain, path, creation time. Runs as a
// plain read when nothing has expired: every send with the jar on starts here.
std::vector<Cookie> listCookies(Connection& db);
// What a send hands to libcurl: the same as listCookies.
inline std::vector<Cookie> loadJar(Connection& db) {
  return listCookies(db);
}
// loadJar formatted as cookie-file lines, ready for CURLOPT_COOKIELIST one by one.
std::vector<std::string> loadJarLines(Connection& db);

// Normalises (trimmed lower-case domain, one leading "." exactly when includeSubdomains, trimmed
// name, a path that starts with "/") and upserts in one transaction, first deleting `original`
// (matched exactly) when given. Returns the cookie as stored. An empty domain or name throws
// AppError::message(kCookieNeedsDomainAndName) before anything is written.
Cookie saveCookie(Connection& db, const Cookie& cookie, const std::optional<CookieKey>& original);
// The normalisation step of saveCookie alone; nullopt when the domain or name ends up empty.
std::optional<Cookie> normaliseCookie(const Cookie& cookie);

// Deletes the row with exactly this key; a missing row is not an error.
void deleteCookie(Connection& db, const CookieKey& key);

// With a domain: leading dots removed, deletes that domain and "." + domain (not subdomains).
// Without: deletes every cookie.
void clearCookies(Connection& db, const std::optional<std::string>& domain);

// Writes back what libcurl reported after a transfer. `sent` is the jar handed to libcurl (after
// dropping cookies the user overrode), `back` what CURLINFO_COOKIELIST returned. In one
// transaction: sent cookies with no live counterpart in `back` are deleted, live cookies that
// differ from every sent one are upserted; unchanged cookies are not written, and with nothing to
// write no transaction is opened. Rolls back and throws on any failure. nowSeconds decides liveness
// (expires 0 or later than it).
JarChanges mergeJar(Connection& db, const std::vector<Cookie>& sent,
                    const std::vector<Cookie>& back, std::int64_t nowSeconds);
// The same at the system clock's current second.
JarChanges mergeJar(Connection& db, const std::vector<Cookie>& sent,
                    const std::vector<Cookie>& back);

}  // namespace qd
