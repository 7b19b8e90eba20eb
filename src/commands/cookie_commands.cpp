/*
 * Exposes the stored cookie jar to the page through four Worker commands: list, save, delete and
 * clear. Each handler reads arguments the Router has already type-checked and converts them with
 * the cookie JSON helpers. It then runs one store call inside state.db.with and answers with JSON
 * or null.
 */
#include "commands/app_state.h"
#include "commands/command_table.h"
#include "http/cookie_jar.h"

namespace qd {

namespace {

CommandOutput cookiesListCommand(const Json&, AppState& state) {
  auto cookies = state.db.with([](Connection& db) { return listCookies(db); });
  return cookiesToJson(cookies);
}

CommandOutput cookieSaveCommand(const Json& args, AppState& state) {
  Cookie cookie = cookieFromJson(args["cookie"]);
  std::optional<CookieKey> original;
  // A missing or null original leaves it empty; otherwise its key is passed to saveCookie together
  // with the new cookie.
  if (auto it = args.find("original"); it != args.end() && !it->is_null()) {
    original = cookieKeyFromJson(*it);
  }
  // The answer is the cookie saveCookie returns, not the one sent in.
  Cookie stored =
      state.db.with([&](Connection& db) { return saveCookie(db, cookie, original); });
  return cookieToJson(stored);
}

CommandOutput cookieDeleteCommand(const Json& args, AppState& state) {
  // All three parts of the key are required strings, so each get succeeds.
  CookieKey key{args["domain"].get<std::string>(), args["path"].get<std::string>(),
                args["name"].get<std::string>()};
  state.db.with([&](Connection& db) { deleteCookie(db, key); });
  return Json(nullptr);
}

CommandOutput cookiesClearCommand(const Json& args, AppState& state) {
  std::optional<std::string> domain;
  // A missing or null domain reaches clearCookies as nullopt.
  if (auto it = args.find("domain"); it != args.end() && !it->is_null()) {
    domain = it->get<std::string>();
  }
  state.db.with([&](Connection& db) { clearCookies(db, domain); });
  return Json(nullptr);
}

}  // namespace

void addCookieCommands(std::vector<Command>& table) {
  table.push_back({"cookies_list", RunOn::Worker, {}, cookiesListCommand});
  table.push_back({"cookie_save",
                   RunOn::Worker,
                   {{"cookie", ArgType::Object}, {"original", ArgType::Object, true}},
                   cookieSaveCommand});
  table.push_back(
      {"cookie_delete",
       RunOn::Worker,
       {{"domain", ArgType::String}, {"path", ArgType::String}, {"name", ArgType::String}},
       cookieDeleteCommand});
  table.push_back(
      {"cookies_clear", RunOn::Worker, {{"domain", ArgType::String, true}}, cookiesClearCommand});
}

}  // namespace qd
