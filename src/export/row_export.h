#pragma once

#include <cstddef>

#include "db/documents/form_field.h"
#include "db/documents/key_value.h"
#include "lib/json.h"

namespace qd {

// A stored Postman row is reused only when it still stands at the same position under the same
// key; a reordered or renamed row starts fresh and so loses the stored extras of another row.
// storedRows may be nullptr (nothing stored).
Json storedRowAt(const Json* storedRows, std::size_t index, const std::string& key);

// A header, query or URL-encoded row over its stored counterpart. type, when given, is written
// only on rows whose counterpart had none.
Json exportRow(const KeyValue& row, const Json* storedRows, std::size_t index,
               const char* type = nullptr);

// A path variable: key, value and description only (Postman's URL variables carry no
// "disabled").
Json exportPathVariable(const KeyValue& row, const Json* storedRows, std::size_t index);

// A multipart row, keeping the shape of a stored "src" (string or array) where it can.
Json exportFormRow(const FormField& row, const Json* storedRows, std::size_t index);

}  // namespace qd
