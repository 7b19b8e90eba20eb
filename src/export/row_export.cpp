/*
 * Writes single Postman rows: headers, query and URL-encoded rows, path variables and form fields.
 * Each starts from the stored row at the same index with the same key, found by storedRowAt, and
 * then overwrites the fields the document models. The shared setters keep Postman's conventions.
 * "disabled" is present only when it is true. A null value stays null while the value is still
 * empty. An empty description removes the key.
 */
#include "export/row_export.h"

#include "export/raw_object.h"

namespace qd {

namespace {

// Postman writes "value": null for a row nobody filled in; keep that rather than turning it into
// an empty string on every round trip.
void setValue(Json& out, const std::string& value) {
  auto it = out.find("value");
  if (value.empty() && it != out.end() && it->is_null()) return;
  out["value"] = value;
}

// Enabled rows carry no "disabled" key at all, rather than "disabled": false.
void setEnabled(Json& out, bool enabled) {
  if (enabled) {
    out.erase("disabled");
  } else {
    out["disabled"] = true;
  }
}

}  // namespace

Json storedRowAt(const Json* storedRows, std::size_t index, const std::string& key) {
  if (storedRows != nullptr && storedRows->is_array() && index < storedRows->size()) {
    const Json& stored = (*storedRows)[index];
    if (stored.is_object()) {
      auto it = stored.find("key");
      // For example, with stored [{"key":"a"},{"key":"b"}], index 1 and key "b" reuse the second
      // row, while key "c" or index 2 gives {}.
      if (it != stored.end() && it->is_string() && it->get_ref<const std::string&>() == key) {
        return stored;
      }
    }
  }
  return Json::object();
}

Json exportRow(const KeyValue& row, const Json* storedRows, std::size_t index, const char* type) {
  Json out = storedRowAt(storedRows, index, row.key);
  out["key"] = row.key;
  setValue(out, row.value);
  setEnabled(out, row.enabled);
  setDescription(out, row.description);
  if (type != nullptr && !out.contains("type")) out["type"] = type;
  return out;
}

Json exportPathVariable(const KeyValue& row, const Json* storedRows, std::size_t index) {
  Json out = storedRowAt(storedRows, index, row.key);
  out["key"] = row.key;
  setValue(out, row.value);
  setDescription(out, row.description);
  return out;
}

Json exportFormRow(const FormField& row, const Json* storedRows, std::size_t index) {
  Json out = storedRowAt(storedRows, index, row.key);
  out["key"] = row.key;
  if (row.kind == "file") {
    out["type"] = "file";
    auto src = out.find("src");
    // With no files, a stored src becomes null; when there is no stored src, none is added.
    if (row.files.empty()) {
      if (src != out.end()) out["src"] = nullptr;
    } else if (row.files.size() == 1) {
      // A single file keeps a stored array shape as a one-element array and is otherwise written
      // as a plain string.
      if (src != out.end() && src->is_array()) {
        out["src"] = Json::array({row.files.front()});
      } else {
        out["src"] = row.files.front();
      }
    } else {
      // Two or more files are always written as an array.
      out["src"] = row.files;
    }
  } else {
    auto type = out.find("type");
    // A text row keeps a stored type string that is not "file". A type that is missing, not a
    // string or "file" becomes "text". The file-only "src" is then removed.
    bool keepType = type != out.end() && type->is_string() && *type != "file";
    if (!keepType) out["type"] = "text";
    setValue(out, row.value);
    out.erase("src");
  }
  setEnabled(out, row.enabled);
  if (row.contentType.empty()) {
    out.erase("contentType");
  } else {
    out["contentType"] = row.contentType;
  }
  setDescription(out, row.description);
  return out;
}

}  // namespace qd
