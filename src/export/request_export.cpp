/*
 * Builds the Postman JSON for a request item by laying the request document over the stored item.
 * exportRequestItem replaces the name, auth, method, headers, body, URL and description inside the
 * stored "request" object. It then adjusts the settings, adds a default response array and
 * reshapes the auth of saved examples. exportBody and the row helpers each start from the matching
 * stored part, so keys the document does not model survive. An auth or body the document lacks is
 * erased rather than left stale.
 */
#include "export/request_export.h"

#include <optional>

#include "db/documents/postman_auth_list.h"
#include "export/auth_export.h"
#include "export/raw_object.h"
#include "export/row_export.h"
#include "export/url_export.h"

namespace qd {

namespace {

// Each row goes to exportRow with its position, so stored extras follow only rows that kept both
// their index and their key.
Json exportRows(const std::vector<KeyValue>& rows, const Json* storedRows, const char* type) {
  Json out = Json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.push_back(exportRow(rows[i], storedRows, i, type));
  }
  return out;
}

// An unset optional removes the key, so a stored value does not outlive a setting the document
// leaves unset.
void setOrErase(Json& object, const char* key, const std::optional<bool>& value) {
  if (value) {
    object[key] = *value;
  } else {
    object.erase(key);
  }
}

// Postman keeps the four settings the workspace models beside others it may not; only the modelled
// ones follow the document, and an object left empty is dropped.
void exportSettings(Json& item, const RequestSettings& settings) {
  Json behaviour = Json::object();
  if (const Json* stored = objectMember(item, "protocolProfileBehavior")) behaviour = *stored;
  setOrErase(behaviour, "followRedirects", settings.followRedirects);
  setOrErase(behaviour, "strictSSL", settings.strictSsl);
  setOrErase(behaviour, "disableBodyPruning", settings.disableBodyPruning);
  setOrErase(behaviour, "disableCookies", settings.disableCookies);
  // When the stored object held only these four keys and all four are unset, nothing remains and
  // the whole key is dropped.
  if (behaviour.empty()) {
    item.erase("protocolProfileBehavior");
  } else {
    item["protocolProfileBehavior"] = std::move(behaviour);
  }
}

// Saved examples are written back as stored, but the request each one was made with may carry an
// auth block in the v2.0 shape, which a v2.1 file cannot hold.
void reshapeExampleAuth(Json& item) {
  auto responses = item.find("response");
  if (responses == item.end() || !responses->is_array()) return;
  for (Json& response : *responses) {
    if (!response.is_object()) continue;
    auto original = response.find("originalRequest");
    if (original == response.end() || !original->is_object()) continue;
    if (auto auth = original->find("auth"); auth != original->end()) {
      *auth = postmanAuthAsList(*auth);
    }
  }
}

}  // namespace

std::optional<Json> exportBody(const Body& body, const Json* storedBody) {
  // A stored body that is missing or is not an object starts from an empty object.
  Json out = storedBody != nullptr && storedBody->is_object() ? *storedBody : Json::object();
  // The stored rows are kept aside so their extra keys can follow the rows of the same mode.
  Json storedUrlencoded = out.contains("urlencoded") ? out["urlencoded"] : Json();
  Json storedFormdata = out.contains("formdata") ? out["formdata"] : Json();
  // Every mode's payload is erased first so that only the chosen mode's key remains. "mode" and
  // "options" stay until a branch below sets or erases them.
  for (const char* key : {"raw", "urlencoded", "formdata", "file", "graphql", "disabled"}) {
    out.erase(key);
  }

  if (body.mode == "raw") {
    out["mode"] = "raw";
    out["raw"] = body.raw;
    // Only raw keeps "options", and it replaces the object whole, so other stored raw options are
    // not carried over.
    out["options"] = Json{{"raw", Json{{"language", body.language}}}};
  } else if (body.mode == "urlencoded") {
    out["mode"] = "urlencoded";
    out["urlencoded"] = exportRows(body.urlencoded, &storedUrlencoded, "text");
    out.erase("options");
  } else if (body.mode == "formdata") {
    out["mode"] = "formdata";
    Json rows = Json::array();
    for (std::size_t i = 0; i < body.formdata.size(); ++i) {
      rows.push_back(exportFormRow(body.formdata[i], &storedFormdata, i));
    }
    out["formdata"] = std::move(rows);
    out.erase("options");
  } else if (body.mode == "file") {
    out["mode"] = "file";
    // A file body with no file chosen is written as "src": null.
    out["file"] = Json{{"src", body.file ? Json(*body.file) : Json(nullptr)}};
    out.erase("options");
  } else if (body.mode == "graphql") {
    out["mode"] = "graphql";
    out["graphql"] = Json{{"query", body.graphqlQuery}, {"variables", body.graphqlVariables}};
    out.erase("options");
  } else {
    // Mode "none" or an unknown mode gives nothing, and exportRequestItem then erases "body"
    // altogether.
    return std::nullopt;
  }
  return out;
}

Json exportRequestItem(Json item, const std::string& name, const RequestData& data) {
  // A stored item that is not an object, for instance null, starts empty.
  if (!item.is_object()) item = Json::object();
  item["name"] = name;
  Json request = Json::object();
  if (const Json* stored = objectMember(item, "request")) request = *stored;

  if (auto auth = exportAuth(data.auth, AuthLevel::Request)) {
    request["auth"] = std::move(*auth);
  } else {
    request.erase("auth");
  }
  request["method"] = data.method;
  // The rows are built in a separate value before the assignment, so the stored header array,
  // which arrayMember points into, is read while it is still intact.
  Json headers = exportRows(data.headers, arrayMember(request, "header"), "text");
  request["header"] = std::move(headers);

  if (auto body = exportBody(data.body, objectMember(request, "body"))) {
    request["body"] = std::move(*body);
  } else {
    request.erase("body");
  }

  const Json* storedUrl = nullptr;
  // The stored URL may be plain text; exportUrl ignores a stored value that is not an object.
  if (auto it = request.find("url"); it != request.end()) storedUrl = &*it;
  Json url = exportUrl(data.url, data.params, data.pathVariables, storedUrl);
  request["url"] = std::move(url);
  setDescription(request, data.description);
  item["request"] = std::move(request);

  exportSettings(item, data.settings);
  // A response array is added only when the stored item has none, so saved examples stay as they
  // were.
  if (!item.contains("response")) item["response"] = Json::array();
  // This runs last and touches only the auth inside each example's originalRequest.
  reshapeExampleAuth(item);
  return item;
}

}  // namespace qd
