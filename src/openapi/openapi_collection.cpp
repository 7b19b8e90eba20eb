/*
 * Converts a parsed OpenAPI or Swagger description into a collection under the v2.1 collection
 * schema and streams it to a CollectionSink. The sink sees the steps in a fixed order: begin gets
 * the collection info and top-level auth, folder gets each tag folder when its first request
 * arrives, request gets each request, and end gets the variables. Folder numbers are positions in
 * one list, seeded from the document's tags and extended by the first tags of operations.
 * RefResolver resolves references and gathers the report notes, and SecurityMapping turns security
 * requirements into auth for the collection and for each request.
 */
#include "openapi/openapi_collection.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "lib/json_access.h"
#include "lib/text.h"
#include "openapi/openapi_messages.h"
#include "openapi/operation_mapping.h"
#include "openapi/ref_resolver.h"
#include "openapi/security_mapping.h"

namespace qd::openapi {

namespace {

// " › " joins the names of a location, as everywhere in the import report.
constexpr std::string_view kSeparator = " \u203A ";

// The operation keys a path item may hold; its other keys, such as "parameters" and "servers", are
// skipped.
constexpr std::string_view kMethods[] = {"get",     "put",  "post",  "delete",
                                         "options", "head", "patch", "trace"};

bool isMethod(const std::string& key) {
  return std::find(std::begin(kMethods), std::end(kMethods), key) != std::end(kMethods);
}

std::string swaggerBaseUrl(const Json& document) {
  const std::string* host = stringField(document, "host");
  const std::string* basePath = stringField(document, "basePath");
  std::string out;
  if (host != nullptr && !host->empty()) {
    std::string scheme = "https";
    if (const Json* schemes = arrayField(&document, "schemes");
        schemes != nullptr && !schemes->empty() && (*schemes)[0].is_string()) {
      scheme = (*schemes)[0].get<std::string>();
    }
    out = scheme + "://" + *host;
  }
  if (basePath != nullptr) out += *basePath;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// Only the first server counts. nullopt means there is no servers array, or its first entry is not
// an object.
std::optional<std::string> firstServer(const Json* owner) {
  const Json* servers = arrayField(owner, "servers");
  if (servers == nullptr || servers->empty() || !(*servers)[0].is_object()) return std::nullopt;
  return serverUrl((*servers)[0]);
}

struct Folder {
  std::string name;
  std::string description;
  bool given = false;  // to the sink, at its first request
};

// Run before anything reaches the sink, so a broken description produces no partial collection.
std::optional<LocalizedText> brokenBecause(const Json& document, Flavor flavor) {
  if (const Json* info = field(document, "info"); info != nullptr && !info->is_object()) {
    return msg::kInfoNotObject;
  }
  const Json* paths = field(document, "paths");
  if (paths != nullptr && !paths->is_object()) return msg::kPathsNotObject;
  // 3.1 allows a description of webhooks or components alone.
  if (paths == nullptr && flavor != Flavor::OpenApi31) return msg::kNoPaths;
  return std::nullopt;
}

// Whether a reference anywhere below node leads into the document's paths.
bool refersToPaths(const Json& node) {
  // RefResolver::reaches decides whether a $ref string lands under paths. One such reference
  // anywhere keeps every path item in memory.
  if (node.is_array()) {
    return std::any_of(node.begin(), node.end(), [](const Json& e) { return refersToPaths(e); });
  }
  if (!node.is_object()) return false;
  for (auto member = node.begin(); member != node.end(); ++member) {
    if (member.key() == "$ref" && member.value().is_string() &&
        RefResolver::reaches(member.value().get_ref<const std::string&>(), "paths")) {
      return true;
    }
    if (refersToPaths(member.value())) return true;
  }
  return false;
}

}  // namespace

// document is not const because converted path items are cleared in place.
std::variant<StreamedConversion, ConversionFailure> convertDescription(
    Json& document, Flavor flavor, const std::string& untitledName, CollectionSink& sink) {
  if (auto reason = brokenBecause(document, flavor)) {
    return ConversionFailure{*reason, {}, {}};
  }
  StreamedConversion out;
  out.schemaLabel = flavor == Flavor::Swagger2    ? "Swagger 2.0"
                    : flavor == Flavor::OpenApi30 ? "OpenAPI 3.0"
                                                  : "OpenAPI 3.1";
  RefResolver refs(document, out.notes);
  const Json* info = field(document, "info");
  // The title is trimmed, and a blank or missing title takes untitledName.
  std::string name =
      stringField(info, "title") ? std::string(trimAscii(*stringField(info, "title"))) : "";
  if (name.empty()) name = untitledName;

  // Swagger 2.0 keeps schemes at the top level, while OpenAPI 3 keeps them under components.
  const Json* schemes = flavor == Flavor::Swagger2
                            ? field(document, "securityDefinitions")
                            : field(field(document, "components"), "securitySchemes");
  SecurityMapping security(schemes, refs);
  DescriptionRun run{document, flavor, refs, security};

  // Becomes the baseUrl variable that every request without its own server refers to.
  std::string baseUrl =
      flavor == Flavor::Swagger2 ? swaggerBaseUrl(document) : firstServer(&document).value_or("");

  Json collection = Json::object();
  Json collectionInfo{
      {"name", name},
      {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}};
  if (const std::string* description = stringField(info, "description")) {
    collectionInfo["description"] = *description;
  }
  collection["info"] = std::move(collectionInfo);
  // Top-level security sets the collection's auth. Notes about it are located at the collection
  // name.
  if (const Json* requirements = field(document, "security")) {
    collection["auth"] = security.authOf(*requirements, name);
  }
  sink.begin(collection);

  std::vector<Folder> folders;
  // The tags list fixes the first folder numbers and gives the only folder descriptions. Tags
  // without a name and repeated names are skipped.
  if (const Json* tags = arrayField(&document, "tags")) {
    for (const auto& tag : *tags) {
      const std::string* tagName = stringField(tag, "name");
      if (tagName == nullptr) continue;
      bool known = std::any_of(folders.begin(), folders.end(),
                               [&](const Folder& f) { return f.name == *tagName; });
      if (known) continue;
      const std::string* description = stringField(tag, "description");
      folders.push_back({*tagName, description ? *description : std::string()});
    }
  }

  Json* paths = nullptr;
  if (auto found = document.find("paths"); found != document.end() && found->is_object()) {
    paths = &*found;
  }
  // Decided once before the loop, because clearing starts with the first path.
  bool letPathsGo = paths != nullptr && !refersToPaths(document);
  if (paths != nullptr) {
    for (auto path = paths->begin(); path != paths->end(); ++path) {
      // A path item may itself be a $ref. follow resolves it, and the location labels any note.
      const Json* pathItem =
          refs.follow(&path.value(), name + std::string(kSeparator) + path.key());
      if (pathItem == nullptr || !pathItem->is_object()) continue;
      std::optional<std::string> pathServer = firstServer(pathItem);
      for (auto entry = pathItem->begin(); entry != pathItem->end(); ++entry) {
        if (!isMethod(entry.key()) || !entry.value().is_object()) continue;
        const Json& operation = entry.value();
        const std::string* tag = nullptr;
        // Only the first tag places an operation. A non-string first tag leaves it at the top
        // level.
        if (const Json* tags = arrayField(&operation, "tags"); tags && !tags->empty()) {
          if ((*tags)[0].is_string()) tag = (*tags)[0].get_ptr<const std::string*>();
        }
        Folder* folder = nullptr;
        std::optional<std::size_t> folderNumber;
        if (tag != nullptr) {
          auto found = std::find_if(folders.begin(), folders.end(),
                                    [&](const Folder& f) { return f.name == *tag; });
          // A tag missing from the tags list becomes a folder with no description.
          if (found == folders.end()) {
            folders.push_back({*tag, {}});
            found = folders.end() - 1;
          }
          folder = &*found;
          folderNumber = static_cast<std::size_t>(found - folders.begin());
          // A folder reaches the sink only with its first request, so a listed tag that no
          // operation uses produces no folder.
          if (!folder->given) {
            Json element{{"name", folder->name}};
            if (!folder->description.empty()) element["description"] = folder->description;
            element["item"] = Json::array();
            sink.folder(*folderNumber, element);
            folder->given = true;
          }
        }
        OperationSite site;
        site.path = path.key();
        site.method = entry.key();
        site.pathItem = pathItem;
        site.operation = &operation;
        std::optional<std::string> ownServer = firstServer(&operation);
        // An operation's own servers win, then the path item's, then the {{baseUrl}} variable.
        site.urlPrefix = ownServer ? *ownServer : pathServer ? *pathServer : "{{baseUrl}}";
        site.name = operationName(operation, site.method, site.path);
        // Names the request in the report, such as "Pets › users › List users".
        site.location = name + std::string(kSeparator) +
                        (folder ? folder->name + std::string(kSeparator) : std::string()) +
                        site.name;
        sink.request(folderNumber, requestElement(run, site));
      }
      // Cleared only after each of its operations has gone to the sink, since site points into the
      // path item.
      if (letPathsGo) path.value() = nullptr;
    }
  }

  // baseUrl comes first, then one empty variable for each name that SecurityMapping collected.
  Json variables = Json::array();
  variables.push_back(Json{{"key", "baseUrl"}, {"value", baseUrl}});
  for (const auto& variable : security.variables()) {
    variables.push_back(Json{{"key", variable}, {"value", ""}});
  }
  sink.end(variables);

  // Webhooks are never converted; only their count is noted.
  if (const Json* webhooks = objectField(&document, "webhooks"); webhooks && !webhooks->empty()) {
    refs.note(name, msg::kWebhooks, "n", std::to_string(webhooks->size()));
  }
  return out;
}

}  // namespace qd::openapi
