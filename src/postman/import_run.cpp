#include "postman/import_run.h"

#include "db/database.h"
#include "postman/import_context.h"
#include "postman/import_messages.h"
#include "postman/import_sources.h"

namespace qd::postman {

namespace {

template <class F>
Json runImport(SQLite::Database& db, Lang lang, F&& body) {
  return inTransaction(db, [&] {
    ImportContext ctx(db, lang);
    body(ctx);
    return ctx.report();
  });
}

}  // namespace

Json importPaths(SQLite::Database& db, Lang lang, const std::vector<std::string>& paths) {
  return runImport(db, lang, [&](ImportContext& ctx) {
    for (const auto& path : paths) importPath(ctx, path);
  });
}

Json importText(SQLite::Database& db, Lang lang, std::string_view text) {
  return runImport(db, lang, [&](ImportContext& ctx) {
    importBytes(ctx, ctx.text(msg::kPastedText), text, false, 0);
  });
}

}  // namespace qd::postman
