#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/documents/auth.h"
#include "db/documents/key_value.h"
#include "db/documents/scripts.h"
#include "db/documents/variable.h"
#include "lib/json.h"
#include "postman/import_context.h"

// The pieces of a Postman document that collections, folders and requests share.
namespace qd::postman {

enum class AuthLevel { Collection, Folder, Request };

// Postman's auth object; kinds this program cannot send are kept whole for export and counted.
Auth mapAuth(ImportContext& ctx, const Json* auth, AuthLevel level, std::string_view location);
// Event scripts joined per kind; non-blank ones are counted as kept-but-unused.
Scripts mapScripts(ImportContext& ctx, const Json* events, std::string_view location);
// Collection variables (keys trimmed, "id" as a fallback key, state from "disabled").
std::vector<Variable> mapCollectionVariables(const Json* variables);
// Query rows, headers and URL-encoded rows.
std::vector<KeyValue> mapKeyValues(const Json* rows);

}  // namespace qd::postman
