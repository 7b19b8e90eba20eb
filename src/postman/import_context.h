#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/language.h"
#include "lib/stop_signal.h"
#include "postman/import_plan.h"

namespace qd::postman {

inline constexpr std::size_t kMaxWarnings = 300;
inline constexpr std::size_t kMaxExamples = 3;
// " › " joins the names of a location and an archive with its entries.
inline constexpr std::string_view kLocationSeparator = " \u203A ";

struct UnsupportedFeature {
  std::string note;
  std::uint64_t count = 0;
  std::vector<std::string> examples;
};

// Everything one import run collects on its way: the report and the writes it has planned.
class ImportContext {
 public:
  // stop, when given, ends the run between two documents or two items once it is raised.
  explicit ImportContext(Lang lang, const StopSignal* stop = nullptr);

  Lang lang() const { return lang_; }
  // Throws AppError when the run has been told to stop.
  void checkStop() const;

  std::string text(const LocalizedText& message) const;
  std::string text(const LocalizedText& message, std::string_view key,
                   std::string_view value) const;

  void addSkipped(std::string_view source, std::string reason);
  void addWarning(std::string_view location, std::string message);
  void addUnsupported(const std::string& feature, std::uint64_t amount, const LocalizedText& note,
                      std::string_view location);
  // Records a request that carried settings this program does not know.
  void addRequestSettings(const std::vector<std::string>& keys, std::string_view location);
  void plan(PlannedWrite write) { writes_.push_back(std::move(write)); }
  std::vector<PlannedWrite> takeWrites() { return std::move(writes_); }
  // Bytes of input read so far (files, pasted text, unpacked archive entries).
  void countInput(std::uint64_t bytes) { inputBytes_ += bytes; }
  std::uint64_t inputBytes() const { return inputBytes_; }

  void addCollection(Json entry) { collections_.push_back(std::move(entry)); }
  void addEnvironment(Json entry) { environments_.push_back(std::move(entry)); }
  void countDocument() { ++documents_; }

  const std::string& sourceName() const { return sourceName_; }
  void setSourceName(std::string name) { sourceName_ = std::move(name); }

  // The text of the document being imported, which item placeholders point into; empty between
  // documents.
  std::string_view documentText() const { return documentText_; }
  void setDocumentText(std::string_view text) { documentText_ = text; }

  Json report() const;

 private:
  Lang lang_;
  const StopSignal* stop_;
  std::vector<PlannedWrite> writes_;
  std::uint64_t inputBytes_ = 0;
  Json collections_ = Json::array();
  Json environments_ = Json::array();
  Json skipped_ = Json::array();
  Json warnings_ = Json::array();
  // Byte order of the localized feature names is the report's order within a rank.
  std::map<std::string, UnsupportedFeature> unsupported_;
  std::uint64_t requestSettingsCount_ = 0;
  std::set<std::string> requestSettingsKeys_;
  std::vector<std::string> requestSettingsExamples_;
  std::uint64_t warningsTruncated_ = 0;
  std::uint64_t documents_ = 0;
  std::string sourceName_;
  std::string_view documentText_;
};

}  // namespace qd::postman
