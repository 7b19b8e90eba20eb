#pragma once

#include "lib/json.h"

namespace qd::postman {

enum class DocumentKind {
  Collection,
  Environment,
  Globals,
  V1Collection,
  V1DataDump,
  DataDumpIndex,
  // Descriptions of other tools, converted into one collection each.
  OpenApi,
  OpenApiOtherVersion,
  HarCapture,
  Unrecognised
};

struct Classified {
  DocumentKind kind = DocumentKind::Unrecognised;
  // The object to import: the document itself or the one it wraps. Null for the kinds that
  // import nothing.
  const Json* object = nullptr;
};

Classified classify(const Json& value);

}  // namespace qd::postman
