#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qd {

// Calls found(name) for every {{name}} reference in text, left to right. After "{{" the nearest
// "}}" closes the reference; when the text between is empty or holds "{" or "}", the search goes
// on one character after that "{{". Names are taken exactly as written (spaces included).
template <class Found>
void forEachReference(std::string_view text, Found&& found) {
  std::size_t from = 0;
  while (true) {
    std::size_t open = text.find("{{", from);
    if (open == std::string_view::npos) return;
    std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) return;
    std::string_view name = text.substr(open + 2, close - open - 2);
    if (name.empty() || name.find_first_of("{}") != std::string_view::npos) {
      from = open + 1;
      continue;
    }
    found(name);
    from = close + 2;
  }
}

// Every reference name in order, repeats kept.
std::vector<std::string> findReferences(std::string_view text);

}  // namespace qd
