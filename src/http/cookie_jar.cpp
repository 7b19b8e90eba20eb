/*
 * Keeps the cookie jar in the SQLite cookies table and moves it to and from libcurl. listCookies
 * reads the jar, skips expired rows and purges them only when it found one. Page edits pass
 * through normaliseCookie and then a transactional delete-and-upsert. After a transfer, mergeJar
 * compares what was sent with what libcurl reported and writes only the differences.
 */
#include "http/cookie_jar.h"

#include <SQLiteCpp/Statement.h>

#include "db/database.h"
#include "http/jar_line.h"
#include "lib/app_error.h"
#include "lib/clock.h"
#include "lib/text.h"

namespace qd {

namespace {

// Only A to Z are lowered, byte by byte; non-ASCII bytes pass through unchanged.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Strips every leading dot, so "..example.com" becomes "example.com"; an all-dot input gives an
// empty view.
std::string_view withoutLeadingDots(std::string_view text) {
  auto first = text.find_first_not_of('.');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Column order must match the SELECT in listCookies; any non-zero integer reads as a true flag.
Cookie readCookieRow(SQLite::Statement& row) {
  Cookie cookie;
  cookie.domain = row.getColumn(0).getString();
  cookie.includeSubdomains = row.getColumn(1).getInt64() != 0;
  cookie.path = row.getColumn(2).getString();
  cookie.secure = row.getColumn(3).getInt64() != 0;
  cookie.expires = row.getColumn(4).getInt64();
  cookie.name = row.getColumn(5).getString();
  cookie.value = row.getColumn(6).getString();
  cookie.httpOnly = row.getColumn(7).getInt64() != 0;
  return cookie;
}

constexpr std::string_view kUpsertSql =
    "INSERT INTO cookies (domain, include_subdomains, path, secure, expires, name, value, "
    "http_only, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(domain, path, name) DO UPDATE SET "
    "include_subdomains = excluded.include_subdomains, secure = excluded.secure, "
    "expires = excluded.expires, value = excluded.value, http_only = excluded.http_only";

// The write shared by saves and merges: a new key gets its creation time, an existing one keeps it.
void upsertCookie(Connection& db, const Cookie& cookie) {
  auto statement = db.prepared(kUpsertSql);
  statement->bind(1, cookie.domain);
  statement->bind(2, cookie.includeSubdomains ? 1 : 0);
  statement->bind(3, cookie.path);
  statement->bind(4, cookie.secure ? 1 : 0);
  statement->bind(5, static_cast<int64_t>(cookie.expires));
  statement->bind(6, cookie.name);
  statement->bind(7, cookie.value);
  statement->bind(8, cookie.httpOnly ? 1 : 0);
  statement->bind(9, static_cast<int64_t>(nowMillis()));
  statement->exec();
}

void deleteCookieRow(Connection& db, const CookieKey& key) {
  auto statement = db.prepared("DELETE FROM cookies WHERE domain = ? AND path = ? AND name = ?");
  statement->bind(1, key.domain);
  statement->bind(2, key.path);
  statement->bind(3, key.name);
  statement->exec();
}

// expires 0 marks a session cookie that never expires; otherwise a cookie counts as expired at its
// expiry second itself, e.g. expires 100 at now 100.
bool isExpired(const Cookie& cookie, std::int64_t nowSeconds) {
  return cookie.expires > 0 && cookie.expires <= nowSeconds;
}

}  // namespace

void removeExpiredCookies(Connection& db, std::int64_t nowSeconds) {
  SQLite::Statement purge(db, "DELETE FROM cookies WHERE expires > 0 AND expires <= ?");
  purge.bind(1, static_cast<int64_t>(nowSeconds));
  purge.exec();
}

std::vector<Cookie> listCookies(Connection& db) {
  const std::int64_t now = nowSeconds();
  std::vector<Cookie> cookies;
  bool anyExpired = false;
  {
    auto query = db.prepared(
        "SELECT domain, include_subdomains, path, secure, expires, name, value, http_only "
        "FROM cookies ORDER BY domain, path, created_at, rowid");
    while (query->executeStep()) {
      Cookie cookie = readCookieRow(*query);
      if (isExpired(cookie, now)) {
        anyExpired = true;
      } else {
        cookies.push_back(std::move(cookie));
      }
    }
  }
  // The purge writes, so it runs only when there is something to purge.
  if (anyExpired) removeExpiredCookies(db, now);
  return cookies;
}

std::vector<std::string> loadJarLines(Connection& db) {
  return formatJarLines(loadJar(db));
}

std::optional<Cookie> normaliseCookie(const Cookie& cookie) {
  // Trims first, then strips dots, then lowers, so " .Example.COM " becomes "example.com".
  std::string domain = asciiLower(withoutLeadingDots(trimAscii(cookie.domain)));
  std::string name(trimAscii(cookie.name));
  if (domain.empty() || name.empty()) return std::nullopt;

  Cookie out = cookie;
  // Exactly one leading dot is stored when includeSubdomains is set, whatever dots the input had;
  // ".a.com" with the flag off is stored as "a.com".
  out.domain = cookie.includeSubdomains ? "." + domain : std::move(domain);
  out.name = std::move(name);
  std::string_view path = trimAscii(cookie.path);
  // A path that does not start with "/" after trimming, including an empty one, is replaced by
  // "/".
  out.path = path.starts_with('/') ? std::string(path) : std::string("/");
  return out;
}

Cookie saveCookie(Connection& db, const Cookie& cookie, const std::optional<CookieKey>& original) {
  auto normalised = normaliseCookie(cookie);
  if (!normalised) throw AppError::message(kCookieNeedsDomainAndName);
  // Deleting original first lets an edit that changes the key move the row; when original names
  // the same key, the upsert inserts it again with a fresh created_at.
  inTransaction(db, [&] {
    if (original) deleteCookieRow(db, *original);
    upsertCookie(db, *normalised);
  });
  return *normalised;
}

void deleteCookie(Connection& db, const CookieKey& key) {
  deleteCookieRow(db, key);
}

void clearCookies(Connection& db, const std::optional<std::string>& domain) {
  if (!domain) {
    db.exec("DELETE FROM cookies");
    return;
  }
  std::string bare(withoutLeadingDots(*domain));
  SQLite::Statement clear(db, "DELETE FROM cookies WHERE domain = ? OR domain = ?");
  clear.bind(1, bare);
  clear.bind(2, "." + bare);
  clear.exec();
}

JarChanges mergeJar(Connection& db, const std::vector<Cookie>& sent,
                    const std::vector<Cookie>& back, std::int64_t nowSeconds) {
  std::vector<const Cookie*> live;
  for (const Cookie& cookie : back) {
    // Live means a session cookie or one expiring after nowSeconds; expired cookies in back count
    // as absent, so their sent counterparts get deleted.
    if (cookie.expires == 0 || cookie.expires > nowSeconds) live.push_back(&cookie);
  }
  // A jar holds tens of cookies, rarely hundreds: plain scans keep this obvious.
  auto hasLive = [&](const CookieKey& key) {
    for (const Cookie* cookie : live) {
      if (keyOf(*cookie) == key) return true;
    }
    return false;
  };
  auto wasSent = [&](const Cookie& cookie) {
    for (const Cookie& other : sent) {
      if (other == cookie) return true;
    }
    return false;
  };

  std::vector<CookieKey> removals;
  for (const Cookie& cookie : sent) {
    CookieKey key = keyOf(cookie);
    // A sent cookie is removed when no live returned cookie has the same domain, path and name.
    if (!hasLive(key)) removals.push_back(std::move(key));
  }
  std::vector<const Cookie*> saves;
  for (const Cookie* cookie : live) {
    // Every field is compared, so a live cookie that differs only in value or expiry is upserted,
    // while one equal to a sent cookie is skipped.
    if (!wasSent(*cookie)) saves.push_back(cookie);
  }
  JarChanges changes;
  changes.removed = static_cast<std::int64_t>(removals.size());
  changes.saved = static_cast<std::int64_t>(saves.size());
  // Most answers change nothing: then the send costs the jar no write at all.
  if (removals.empty() && saves.empty()) return changes;
  inTransaction(db, [&] {
    // Deletes run before upserts; the two sets never share a key, because a removal key has no
    // live cookie and every save is live.
    for (const CookieKey& key : removals) deleteCookieRow(db, key);
    for (const Cookie* cookie : saves) upsertCookie(db, *cookie);
  });
  return changes;
}

JarChanges mergeJar(Connection& db, const std::vector<Cookie>& sent,
                    const std::vector<Cookie>& back) {
  return mergeJar(db, sent, back, nowSeconds());
}

}  // namespace qd
