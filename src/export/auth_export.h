#pragma once

#include <optional>

#include "db/documents/auth.h"
#include "lib/json.h"

namespace qd {

// Where an auth block stands: "none" means no auth object on a collection (Postman's own default
// there) but an explicit {"type": "noauth"} on folders and requests, which otherwise inherit.
enum class AuthLevel { Collection, Folder, Request };

// The Postman auth object for auth, or nothing when the level should carry no "auth" key.
std::optional<Json> exportAuth(const Auth& auth, AuthLevel level);

}  // namespace qd
