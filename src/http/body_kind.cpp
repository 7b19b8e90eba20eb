/*
 * Classifies a body for display and reads the charset out of a Content-Type. bodyKindOf decides
 * from the media type first, in a fixed order, and falls back to sniff. sniff looks at the first
 * 4096 bytes for invalid UTF-8 or NUL bytes, then at the first non-blank character. charsetOf
 * scans the parameters after each ';' and returns the first charset it finds.
 */
#include "http/body_kind.h"

#include <algorithm>

#include "lib/text.h"
#include "lib/utf8.h"

namespace qd {

namespace {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

std::string sniff(std::string_view body) {
  std::string_view head = body.substr(0, 4096);
  bool valid = validUtf8Prefix(head) == head.size();
  if (!valid && head.size() > 4) {
    // A character cut at the 4096-byte boundary is not a reason to call the body binary.
    std::string_view shorter = head.substr(0, head.size() - 4);
    valid = validUtf8Prefix(shorter) == shorter.size();
  }
  if (!valid || head.find('\0') != std::string_view::npos) return "binary";
  std::size_t at = head.find_first_not_of(" \t\n\f\r");
  if (at == std::string_view::npos) return "text";
  char first = head[at];
  if (first == '<') {
    // Only the first 256 bytes are searched, case-folded, for an html tag; a "<" start without
    // one, such as "<?xml", gives xml.
    std::string start = lowerAscii(utf8Lossy(body.substr(0, 256)));
    if (contains(start, "<html") || contains(start, "<!doctype html")) return "html";
    return "xml";
  }
  // For example, a body "  [1,2]" sent as application/octet-stream is classified as json.
  if (first == '{' || first == '[') return "json";
  return "text";
}

}  // namespace

// For example, "text/html; Charset=\"UTF-8\"" gives "utf-8", "text/plain; charset" gives "", and a
// type with no charset parameter gives nullopt.
std::optional<std::string> charsetOf(std::string_view contentType) {
  std::size_t semi = contentType.find(';');
  while (semi != std::string_view::npos) {
    std::size_t next = contentType.find(';', semi + 1);
    std::string_view piece = contentType.substr(
        semi + 1, next == std::string_view::npos ? std::string_view::npos : next - semi - 1);
    std::size_t eq = piece.find('=');
    std::string_view name = trimAscii(piece.substr(0, eq));
    if (lowerAscii(name) == "charset") {
      if (eq == std::string_view::npos) return std::string();
      std::string_view value = trimAscii(piece.substr(eq + 1));
      while (!value.empty() && value.front() == '"') value.remove_prefix(1);
      while (!value.empty() && value.back() == '"') value.remove_suffix(1);
      return lowerAscii(value);
    }
    semi = next;
  }
  return std::nullopt;
}

std::string bodyKindOf(std::string_view contentType, std::string_view body) {
  if (body.empty()) return "empty";
  // Parameters after ';' are ignored and case is folded, so "Application/JSON; charset=utf-8"
  // becomes "application/json" and gives json.
  std::string media = lowerAscii(trimAscii(contentType.substr(0, contentType.find(';'))));
  if (contains(media, "json")) return "json";
  // svg is checked before "image/" so that it is shown as XML rather than as an image.
  if (media == "image/svg+xml") return "xml";
  if (startsWith(media, "image/")) return "image";
  if (contains(media, "html")) return "html";
  if (contains(media, "xml")) return "xml";
  if (startsWith(media, "text/")) return "text";
  if (contains(media, "javascript") || contains(media, "x-www-form-urlencoded") ||
      contains(media, "csv")) {
    return "text";
  }
  return sniff(body);
}

}  // namespace qd
