/*
 * Counts how {{name}} references are used across collections, folders and requests. Each add
 * gathers pointers to only the texts that take effect (auth fields for the auth type, enabled
 * rows, and body fields for the body mode). addDocument then scans those texts as one document.
 * result sorts by the number of documents using a name, then by name.
 */
#include "variables/variable_usage.h"

#include <algorithm>
#include <unordered_set>

#include "variables/reference_scan.h"

namespace qd {

namespace {

using Texts = std::vector<const std::string*>;

// An auth type other than these three contributes no texts.
void addAuthTexts(const Auth& auth, Texts& texts) {
  if (auth.type == "basic") {
    texts.push_back(&auth.basicUsername);
    texts.push_back(&auth.basicPassword);
  } else if (auth.type == "bearer") {
    texts.push_back(&auth.bearerToken);
  } else if (auth.type == "apikey") {
    texts.push_back(&auth.apikeyKey);
    texts.push_back(&auth.apikeyValue);
  }
}

void addEnabledRows(const std::vector<KeyValue>& rows, Texts& texts) {
  for (const auto& row : rows) {
    if (!row.enabled) continue;
    texts.push_back(&row.key);
    texts.push_back(&row.value);
  }
}

void addBodyTexts(const Body& body, Texts& texts) {
  if (body.mode == "raw") {
    texts.push_back(&body.raw);
  } else if (body.mode == "graphql") {
    texts.push_back(&body.graphqlQuery);
    texts.push_back(&body.graphqlVariables);
  } else if (body.mode == "formdata") {
    for (const auto& field : body.formdata) {
      if (!field.enabled) continue;
      texts.push_back(&field.key);
      // A file field's value is not scanned; only its key is.
      if (field.kind != "file") texts.push_back(&field.value);
    }
  } else if (body.mode == "urlencoded") {
    addEnabledRows(body.urlencoded, texts);
  }
}

}  // namespace

Json VariableUsage::toJson() const {
  Json out = Json::object();
  out["name"] = name;
  out["count"] = count;
  out["items"] = items;
  return out;
}

void VariableUsageCounter::add(const CollectionData& collection) {
  Texts texts;
  addAuthTexts(collection.auth, texts);
  for (const auto& row : collection.variables) {
    if (row.enabled) texts.push_back(&row.value);
  }
  addDocument(texts);
}

void VariableUsageCounter::add(const FolderData& folder) {
  Texts texts;
  addAuthTexts(folder.auth, texts);
  addDocument(texts);
}

void VariableUsageCounter::add(const RequestData& request) {
  Texts texts{&request.url};
  addEnabledRows(request.params, texts);
  addEnabledRows(request.headers, texts);
  // Path variables fill the URL whatever their enabled flag says, so they always count.
  for (const auto& row : request.pathVariables) texts.push_back(&row.value);
  addBodyTexts(request.body, texts);
  addAuthTexts(request.auth, texts);
  addDocument(texts);
}

void VariableUsageCounter::addDocument(const Texts& texts) {
  // Holds indexes into usage_, so a name counts once toward items per document.
  std::unordered_set<std::size_t> seen;  // names this document has already used
  for (const std::string* text : texts) {
    forEachReference(*text, [&](std::string_view name) {
      // A new name gets the next index in usage_. Example: the first name ever seen gets index 0.
      auto [it, added] = positions_.try_emplace(std::string(name), usage_.size());
      if (added) usage_.push_back(VariableUsage{it->first});
      VariableUsage& usage = usage_[it->second];
      usage.count += 1;
      // Example: {{host}} in a request's URL and in one header gives count 2 but items 1.
      if (seen.insert(it->second).second) usage.items += 1;
    });
  }
}

// Works on a copy, so the counter can keep adding after this call. Ties on items are ordered by
// name alone, and count plays no part in the order.
std::vector<VariableUsage> VariableUsageCounter::result() const {
  std::vector<VariableUsage> out = usage_;
  std::sort(out.begin(), out.end(), [](const VariableUsage& a, const VariableUsage& b) {
    if (a.items != b.items) return a.items > b.items;
    return a.name < b.name;
  });
  return out;
}

}  // namespace qd
