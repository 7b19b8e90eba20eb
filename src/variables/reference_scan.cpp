/*
 * Collects each name forEachReference reports, in text order, repeats kept.
 */
#include "variables/reference_scan.h"

namespace qd {

std::vector<std::string> findReferences(std::string_view text) {
  std::vector<std::string> names;
  forEachReference(text, [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

}  // namespace qd
