#include "postman/converted_import.h"

#include "har/har_collection.h"
#include "har/har_messages.h"
#include "lib/json_access.h"
#include "openapi/openapi_collection.h"
#include "openapi/openapi_messages.h"
#include "postman/collection_import.h"
#include "postman/import_messages.h"

namespace qd::postman {

namespace {

// Notes are reported after the collection is stored, so they follow its entry as a Postman
// collection's own warnings do; a failure stores nothing.
void importConversion(ImportContext& ctx, const std::string& source, const Conversion& conversion) {
  if (const auto* failure = std::get_if<ConversionFailure>(&conversion)) {
    ctx.addSkipped(source, failure->key.empty()
                               ? ctx.text(failure->message)
                               : ctx.text(failure->message, failure->key, failure->value));
    return;
  }
  const auto& converted = std::get<ConvertedCollection>(conversion);
  importCollection(ctx, converted.collection, converted.schemaLabel);
  for (const auto& note : converted.notes) {
    ctx.addWarning(note.location, note.key.empty() ? ctx.text(note.message)
                                                   : ctx.text(note.message, note.key, note.value));
  }
}

// "exports/session.har" and "dump.zip › logs/session.har" are both named session.
std::string fileStem(std::string_view source) {
  auto separator = source.rfind(kLocationSeparator);
  if (separator != std::string_view::npos)
    source.remove_prefix(separator + kLocationSeparator.size());
  auto slash = source.rfind('/');
  if (slash != std::string_view::npos) source.remove_prefix(slash + 1);
  auto dot = source.rfind('.');
  if (dot != std::string_view::npos && dot > 0) source = source.substr(0, dot);
  return std::string(source);
}

}  // namespace

void importDescription(ImportContext& ctx, const std::string& source, const Json& document) {
  auto declared = openapi::declaredVersion(document);
  if (!declared || declared->flavor == openapi::Flavor::Unsupported) {
    ctx.addSkipped(source, ctx.text(openapi::msg::kUnsupportedVersion, "v",
                                    declared ? declared->version : std::string()));
    return;
  }
  importConversion(
      ctx, source,
      openapi::convertDescription(document, declared->flavor, ctx.text(msg::kUntitledCollection)));
}

void importCapture(ImportContext& ctx, const std::string& source, const Json& capture) {
  std::string name =
      source == ctx.text(msg::kPastedText) ? ctx.text(har::msg::kPastedName) : fileStem(source);
  if (name.empty()) name = ctx.text(har::msg::kPastedName);
  importConversion(ctx, source, har::convertCapture(capture, name));
}

bool looksLikeYamlDescription(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::string_view line = text.substr(start, text.find('\n', start) - start);
    for (std::string_view key : {"openapi", "swagger"}) {
      for (std::string_view quote : {"", "\"", "'"}) {
        std::string written = std::string(quote) + std::string(key) + std::string(quote) + ":";
        if (line.substr(0, written.size()) == written) return true;
      }
    }
    auto next = text.find('\n', start);
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  return false;
}

}  // namespace qd::postman
