#include "http/cookie_jar.h"

#include <SQLiteCpp/Statement.h>

#include "db/database.h"
#include "http/jar_line.h"
#include "lib/app_error.h"
#include "lib/clock.h"

namespace qd {

namespace {

constexpr std::string_view kBlank = " \t\n\r\f\v";

std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view withoutLeadingDots(std::string_view text) {
  auto first = text.find_first_not_of('.');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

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

// The write shared by saves and merges: a new key gets its creation time, an existing one keeps it.
class CookieUpsert {
 public:
  explicit CookieUpsert(SQLite::Database& db)
      : statement_(db,
                   "INSERT INTO cookies (domain, include_subdomains, path, secure, expires, name, "
                   "value, http_only, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                   "ON CONFLICT(domain, path, name) DO UPDATE SET "
                   "include_subdomains = excluded.include_subdomains, secure = excluded.secure, "
                   "expires = excluded.expires, value = excluded.value, "
                   "http_only = excluded.http_only") {}

  void run(const Cookie& cookie) {
    statement_.reset();
    statement_.bind(1, cookie.domain);
    statement_.bind(2, cookie.includeSubdomains ? 1 : 0);
    statement_.bind(3, cookie.path);
    statement_.bind(4, cookie.secure ? 1 : 0);
    statement_.bind(5, static_cast<int64_t>(cookie.expires));
    statement_.bind(6, cookie.name);
    statement_.bind(7, cookie.value);
    statement_.bind(8, cookie.httpOnly ? 1 : 0);
    statement_.bind(9, static_cast<int64_t>(nowMillis()));
    statement_.exec();
  }

 private:
  SQLite::Statement statement_;
};

class CookieDelete {
 public:
  explicit CookieDelete(SQLite::Database& db)
      : statement_(db, "DELETE FROM cookies WHERE domain = ? AND path = ? AND name = ?") {}

  void run(const CookieKey& key) {
    statement_.reset();
    statement_.bind(1, key.domain);
    statement_.bind(2, key.path);
    statement_.bind(3, key.name);
    statement_.exec();
  }

 private:
  SQLite::Statement statement_;
};

}  // namespace

void removeExpiredCookies(SQLite::Database& db, std::int64_t nowSeconds) {
  SQLite::Statement purge(db, "DELETE FROM cookies WHERE expires > 0 AND expires <= ?");
  purge.bind(1, static_cast<int64_t>(nowSeconds));
  purge.exec();
}

std::vector<Cookie> listCookies(SQLite::Database& db) {
  removeExpiredCookies(db, nowSeconds());
  SQLite::Statement query(db,
                          "SELECT domain, include_subdomains, path, secure, expires, name, value, "
                          "http_only FROM cookies ORDER BY domain, path, created_at, rowid");
  std::vector<Cookie> cookies;
  while (query.executeStep()) cookies.push_back(readCookieRow(query));
  return cookies;
}

std::vector<std::string> loadJarLines(SQLite::Database& db) {
  return formatJarLines(loadJar(db));
}

std::optional<Cookie> normaliseCookie(const Cookie& cookie) {
  std::string domain = asciiLower(withoutLeadingDots(trim(cookie.domain)));
  std::string name(trim(cookie.name));
  if (domain.empty() || name.empty()) return std::nullopt;

  Cookie out = cookie;
  out.domain = cookie.includeSubdomains ? "." + domain : std::move(domain);
  out.name = std::move(name);
  std::string_view path = trim(cookie.path);
  out.path = path.starts_with('/') ? std::string(path) : std::string("/");
  return out;
}

Cookie saveCookie(SQLite::Database& db, const Cookie& cookie,
                  const std::optional<CookieKey>& original) {
  auto normalised = normaliseCookie(cookie);
  if (!normalised) throw AppError::message(kCookieNeedsDomainAndName);
  inTransaction(db, [&] {
    if (original) CookieDelete(db).run(*original);
    CookieUpsert(db).run(*normalised);
  });
  return *normalised;
}

void deleteCookie(SQLite::Database& db, const CookieKey& key) {
  CookieDelete(db).run(key);
}

void clearCookies(SQLite::Database& db, const std::optional<std::string>& domain) {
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

JarChanges mergeJar(SQLite::Database& db, const std::vector<Cookie>& sent,
                    const std::vector<Cookie>& back, std::int64_t nowSeconds) {
  std::vector<const Cookie*> live;
  for (const Cookie& cookie : back) {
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

  return inTransaction(db, [&] {
    JarChanges changes;
    CookieDelete remove(db);
    for (const Cookie& cookie : sent) {
      CookieKey key = keyOf(cookie);
      if (hasLive(key)) continue;
      remove.run(key);
      ++changes.removed;
    }
    CookieUpsert upsert(db);
    for (const Cookie* cookie : live) {
      if (wasSent(*cookie)) continue;
      upsert.run(*cookie);
      ++changes.saved;
    }
    return changes;
  });
}

JarChanges mergeJar(SQLite::Database& db, const std::vector<Cookie>& sent,
                    const std::vector<Cookie>& back) {
  return mergeJar(db, sent, back, nowSeconds());
}

}  // namespace qd
