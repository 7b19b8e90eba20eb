/*
 * Reads and writes the pair of script texts. Missing keys read as empty strings, and both writers
 * always emit prerequest then test, so empty scripts still round-trip.
 */
#include "db/documents/scripts.h"

#include "db/documents/field_reader.h"
#include "lib/json_writer.h"

namespace qd {

Scripts Scripts::fromJson(const Json& value, const std::string& path) {
  FieldReader r(value, path);
  Scripts scripts;
  scripts.prerequest = r.string("prerequest");
  scripts.test = r.string("test");
  return scripts;
}

Json Scripts::toJson() const {
  Json out = Json::object();
  out["prerequest"] = prerequest;
  out["test"] = test;
  return out;
}

void Scripts::writeText(std::string& out) const {
  JsonObjectWriter o(out);
  o.string("prerequest", prerequest);
  o.string("test", test);
  o.close();
}

}  // namespace qd
