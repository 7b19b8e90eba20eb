/*
 * Holds the state one import run shares: the message language, the optional stop signal, and the
 * report lists. Other code adds skipped sources, warnings, unsupported features and request
 * settings as they are found. report() then assembles these, together with the collection,
 * environment and document lists, into one JSON object. Warnings beyond a fixed cap are only
 * counted, and features are grouped by name with capped examples.
 */
#include "postman/import_context.h"

#include <algorithm>

#include "lib/app_error.h"
#include "postman/import_messages.h"

namespace qd::postman {

ImportContext::ImportContext(Lang lang, const StopSignal* stop) : lang_(lang), stop_(stop) {}

void ImportContext::checkStop() const {
  // A null stop signal means the run can never be stopped.
  if (stop_ != nullptr && stop_->raised()) throw AppError::message("The import was stopped");
}

std::string ImportContext::text(const LocalizedText& message) const {
  return render(message, lang_);
}

std::string ImportContext::text(const LocalizedText& message, std::string_view key,
                                std::string_view value) const {
  return render(message, lang_, key, value);
}

void ImportContext::addSkipped(std::string_view source, std::string reason) {
  Json entry = Json::object();
  entry["source"] = std::string(source);
  entry["reason"] = std::move(reason);
  skipped_.push_back(std::move(entry));
}

void ImportContext::addWarning(std::string_view location, std::string message) {
  // Past kMaxWarnings, warnings are only counted in warningsTruncated_.
  if (warnings_.size() >= kMaxWarnings) {
    ++warningsTruncated_;
    return;
  }
  Json entry = Json::object();
  // The source is whatever sourceName_ holds at the moment of the call.
  entry["source"] = sourceName_;
  entry["location"] = std::string(location);
  entry["message"] = std::move(message);
  warnings_.push_back(std::move(entry));
}

void ImportContext::addUnsupported(const std::string& feature, std::uint64_t amount,
                                   const LocalizedText& note, std::string_view location) {
  // The note is rendered only when the feature is first seen, and later notes for it are ignored.
  // The count keeps growing by amount while examples stop at kMaxExamples.
  auto [it, created] = unsupported_.try_emplace(feature);
  if (created) it->second.note = text(note);
  it->second.count += amount;
  if (it->second.examples.size() < kMaxExamples) it->second.examples.emplace_back(location);
}

void ImportContext::addRequestSettings(const std::vector<std::string>& keys,
                                       std::string_view location) {
  // Each call counts as one occurrence, and the keys are merged into a set, so they end up sorted
  // and without duplicates.
  ++requestSettingsCount_;
  if (requestSettingsExamples_.size() < kMaxExamples) {
    requestSettingsExamples_.emplace_back(location);
  }
  requestSettingsKeys_.insert(keys.begin(), keys.end());
}

Json ImportContext::report() const {
  struct Entry {
    std::string feature;
    // This points into unsupported_, or is null when the entry's data lives in own.
    const UnsupportedFeature* data;
    UnsupportedFeature own;
  };
  std::vector<Entry> entries;
  for (const auto& [feature, data] : unsupported_) entries.push_back({feature, &data, {}});
  if (requestSettingsCount_ > 0) {
    std::string keys;
    for (const auto& key : requestSettingsKeys_) {
      if (!keys.empty()) keys += ", ";
      keys += key;
    }
    Entry settings{text(msg::kRequestSettings), nullptr, {}};
    settings.own.note = text(msg::kRequestSettingsNote, "keys", keys);
    settings.own.count = requestSettingsCount_;
    settings.own.examples = requestSettingsExamples_;
    entries.push_back(std::move(settings));
  }
  // Scripts, tests and examples lead because every collection is likely to have them.
  auto rank = [&](const std::string& feature) {
    if (feature == text(msg::kPrerequestScripts)) return 0;
    if (feature == text(msg::kTests)) return 1;
    if (feature == text(msg::kSavedExamples)) return 2;
    return 3;
  };
  // The stable sort keeps the map's name order within each rank and keeps the request settings
  // entry after the other rank-3 entries.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return rank(a.feature) < rank(b.feature);
  });

  Json unsupported = Json::array();
  for (const auto& entry : entries) {
    const UnsupportedFeature& data = entry.data ? *entry.data : entry.own;
    Json item = Json::object();
    item["feature"] = entry.feature;
    item["count"] = data.count;
    item["note"] = data.note;
    item["examples"] = data.examples;
    unsupported.push_back(std::move(item));
  }

  Json out = Json::object();
  out["collections"] = collections_;
  out["environments"] = environments_;
  out["skipped"] = skipped_;
  out["unsupported"] = std::move(unsupported);
  out["warnings"] = warnings_;
  out["warningsTruncated"] = warningsTruncated_;
  out["documents"] = documents_;
  return out;
}

}  // namespace qd::postman
