/*
 * Imports documents from other tools as collections. An OpenAPI description streams its folders
 * and requests into PlannedConversion, which plans them through a CollectionBuilder and fixes
 * their positions and storage order at the end. A HAR capture is converted whole and then planned
 * by importCollection. A conversion failure becomes a skipped entry and plans nothing, while
 * conversion notes become warnings added only after the collection is planned.
 */
#include "postman/converted_import.h"

#include <map>
#include <optional>
#include <vector>

#include "har/har_collection.h"
#include "har/har_messages.h"
#include "lib/json_access.h"
#include "openapi/openapi_collection.h"
#include "openapi/openapi_messages.h"
#include "postman/collection_import.h"
#include "postman/import_messages.h"

namespace qd::postman {

namespace {

// With an empty key the message is rendered as is. Otherwise its one placeholder, key, is filled
// with value.
void addFailure(ImportContext& ctx, const std::string& source, const ConversionFailure& failure) {
  ctx.addSkipped(source, failure.key.empty()
                             ? ctx.text(failure.message)
                             : ctx.text(failure.message, failure.key, failure.value));
}

// Notes are reported after the collection is planned, so they follow its entry as a Postman
// collection's own warnings do.
void addNotes(ImportContext& ctx, const std::vector<ConversionNote>& notes) {
  for (const auto& note : notes) {
    ctx.addWarning(note.location, note.key.empty() ? ctx.text(note.message)
                                                   : ctx.text(note.message, note.key, note.value));
  }
}

// A failure stores nothing.
void importConversion(ImportContext& ctx, const std::string& source, const Conversion& conversion) {
  if (const auto* failure = std::get_if<ConversionFailure>(&conversion)) {
    addFailure(ctx, source, *failure);
    return;
  }
  const auto& converted = std::get<ConvertedCollection>(conversion);
  importCollection(ctx, converted.collection, converted.schemaLabel);
  addNotes(ctx, converted.notes);
}

// Plans each folder and request of a converted description as it arrives. Folders come at their
// first request and top-level requests among them, so positions are given once all are known:
// folders in their own order, then the top-level requests.
class PlannedConversion final : public CollectionSink {
 public:
  explicit PlannedConversion(ImportContext& ctx) : ctx_(ctx) {}

  void begin(const Json& head) override {
    // The head is copied so that end() can add its variables and finish() can read it again after
    // the converter's own object is gone.
    head_ = head;
    builder_.emplace(ctx_, head_);
  }
  void folder(std::size_t folder, const Json& element) override {
    // Folders are planned at the root with position 0, and finish() gives them their real
    // positions. A folder that is left out is not recorded, so its requests are dropped at the
    // lookup below.
    if (auto added = builder_->add(element, std::nullopt, 0, builder_->location())) {
      folders_.emplace(folder, Folder{std::move(*added), {}});
    }
  }
  void request(std::optional<std::size_t> folder, const Json& element) override {
    if (folder) {
      auto found = folders_.find(*folder);
      // A request whose folder was never planned is dropped without a warning.
      if (found == folders_.end()) return;
      Folder& parent = found->second;
      // The position is the count of children already planned in this folder, so a folder's
      // requests get 0, 1, 2 with no gaps.
      if (auto added = builder_->add(element, parent.added.id,
                                     static_cast<std::int64_t>(parent.children.size()),
                                     parent.added.location)) {
        parent.children.push_back(added->index);
      }
      return;
    }
    // Top-level requests also get position 0 for now and are kept in arrival order.
    if (auto added = builder_->add(element, std::nullopt, 0, builder_->location())) {
      topLevel_.push_back(added->index);
    }
  }
  // This replaces any "variable" member the head already had.
  void end(const Json& variables) override { head_["variable"] = variables; }

  // Rows are stored in the collection's order too, each folder followed by its requests.
  void finish(std::string_view schemaLabel) {
    std::vector<std::size_t> order;
    std::int64_t position = 0;
    // std::map walks folders by their number and not by arrival order. With folders 0 and 1 and
    // one top-level request, the positions are 0, 1 and 2.
    for (const auto& [number, folder] : folders_) {
      builder_->place(folder.added.index, position++);
      order.push_back(folder.added.index);
      order.insert(order.end(), folder.children.begin(), folder.children.end());
    }
    for (std::size_t index : topLevel_) {
      builder_->place(index, position++);
      order.push_back(index);
    }
    // reorder needs every planned index once, and order holds the indices recorded in folders_ and
    // topLevel_.
    builder_->reorder(order);
    builder_->finish(head_, schemaLabel);
  }

 private:
  struct Folder {
    CollectionBuilder::Added added;
    std::vector<std::size_t> children;  // their planned indices, in order
  };

  ImportContext& ctx_;
  Json head_;
  std::optional<CollectionBuilder> builder_;
  std::map<std::size_t, Folder> folders_;
  std::vector<std::size_t> topLevel_;
};

// "exports/session.har" and "dump.zip › logs/session.har" are both named session.
std::string fileStem(std::string_view source) {
  // The last location separator is cut first, then the last slash, then the extension. A leading
  // dot is kept, so ".har" stays ".har". "dump.zip › logs/session.har" gives "logs/session.har",
  // then "session.har", then "session".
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

void importDescription(ImportContext& ctx, const std::string& source, Json& document) {
  auto declared = openapi::declaredVersion(document);
  // A missing declaration and an unsupported flavor are both skipped. With no declaration the
  // version shown is empty.
  if (!declared || declared->flavor == openapi::Flavor::Unsupported) {
    ctx.addSkipped(source, ctx.text(openapi::msg::kUnsupportedVersion, "v",
                                    declared ? declared->version : std::string()));
    return;
  }
  PlannedConversion planned(ctx);
  // While it runs, convertDescription calls planned's begin, folder, request and end.
  auto result = openapi::convertDescription(document, declared->flavor,
                                            ctx.text(msg::kUntitledCollection), planned);
  if (const auto* failure = std::get_if<ConversionFailure>(&result)) {
    addFailure(ctx, source, *failure);
    return;
  }
  const auto& converted = std::get<StreamedConversion>(result);
  // finish() runs only on success. After a failure the builder's plan never reaches the context,
  // so nothing is stored.
  planned.finish(converted.schemaLabel);
  addNotes(ctx, converted.notes);
}

void importCapture(ImportContext& ctx, const std::string& source, const Json& capture) {
  std::string name =
      source == ctx.text(msg::kPastedText) ? ctx.text(har::msg::kPastedName) : fileStem(source);
  // fileStem can return empty, for a source ending in a slash say, and then the pasted name is
  // used.
  if (name.empty()) name = ctx.text(har::msg::kPastedName);
  importConversion(ctx, source, har::convertCapture(capture, name));
}

bool looksLikeYamlDescription(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    // When there is no further newline, the length wraps past the end and substr clamps it, so the
    // last line is taken whole.
    std::string_view line = text.substr(start, text.find('\n', start) - start);
    for (std::string_view key : {"openapi", "swagger"}) {
      // Each key is matched bare, in double quotes or in single quotes, followed at once by a
      // colon, and only at the very start of a line. Indented keys and "openapi :" do not match.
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
