#include "commands/app_state.h"
#include "commands/command_table.h"
#include "lib/data_dir.h"
#include "lib/version.h"

namespace qd {

namespace {

// Invalid UTF-8 in a path is replaced so the answer is always valid JSON text.
std::string lossyUtf8(const std::string& text) {
  return Json::parse(dumpJson(Json(text))).get<std::string>();
}

CommandOutput appInfo(const Json&, AppState&) {
  Json info = Json::object();
  info["version"] = kVersion;
  info["dataDir"] = lossyUtf8(resolveDataDir().value_or(""));
  info["userAgent"] = kUserAgent;
  return info;
}

CommandOutput setLanguage(const Json& args, AppState& state) {
  Lang lang = langFromCode(args["lang"].get<std::string>());
  if (!state.language.set(lang)) return Json(nullptr);
  // The value stays stored even when the menu cannot be rebuilt; the old menu stays installed.
  if (state.installMenu) state.installMenu(buildMenu(lang));
  return Json(nullptr);
}

}  // namespace

void addAppCommands(std::vector<Command>& table) {
  table.push_back({"app_info", RunOn::Inline, {}, appInfo});
  table.push_back({"set_language", RunOn::Inline, {{"lang", ArgType::String}}, setLanguage});
}

}  // namespace qd
