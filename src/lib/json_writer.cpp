/*
 * Serializes Json values and raw strings into compact JSON text appended to a caller's buffer.
 * writeJsonString uses findSpecial to find the next byte needing attention, copies each plain run
 * in one append, escapes quotes, backslashes and control bytes itself, and steps over valid UTF-8
 * sequences unchanged. On the first invalid sequence it erases its partial output and lets the
 * library's dump, with replacement, write the whole string instead. writeJson recurses through
 * arrays and objects and defers doubles and other rare types to dump. JsonObjectWriter::key goes
 * through writeJsonString, so hand-built objects match.
 */
#include "lib/json_writer.h"

#include <charconv>

#include "lib/json_scan.h"

namespace qd {

namespace {

void appendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escape, sizeof escape);
    }
  }
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
  // 24 bytes is more than the 20 characters of the longest 64-bit integer, sign included, so the
  // error code of to_chars is not checked.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void writeJsonString(std::string& out, std::string_view text) {
  // Where this string's output began, so the fallback can erase the opening quote and any runs
  // already appended.
  std::size_t mark = out.size();
  out += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  // Start of the pending run not yet copied; valid multi-byte sequences stay inside it and are
  // copied later with it.
  const char* chunk = p;
  while (true) {
    p = json_scan::findSpecial(p, end);
    if (p == end) break;
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      std::size_t length = json_scan::utf8Length(p, end);
      if (length == 0) {
        // How many bytes one replacement character stands for is nlohmann's own rule.
        out.resize(mark);
        // The whole original text is dumped again, quotes included.
        out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
      }
      p += length;
      continue;
    }
    // Flush the run up to the special byte, escape that byte, then start a new run just after it.
    out.append(chunk, p);
    appendEscaped(out, c);
    chunk = ++p;
  }
  // The trailing run; this is the whole text when nothing needed escaping.
  out.append(chunk, end);
  out += '"';
}

// first_ decides whether a comma is needed; for keys "a" then "b", the output so far reads
// {"a":…,"b":. close() must follow the last member.
std::string& JsonObjectWriter::key(std::string_view name) {
  if (!first_) out_ += ',';
  first_ = false;
  writeJsonString(out_, name);
  out_ += ':';
  return out_;
}

void writeJson(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      appendInteger(out, value.get<Json::number_integer_t>());
      return;
    case Json::value_t::number_unsigned:
      appendInteger(out, value.get<Json::number_unsigned_t>());
      return;
    case Json::value_t::string:
      writeJsonString(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        writeJson(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      // Keys go through writeJsonString and come out in the order of the object's own iteration.
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        writeJsonString(out, key);
        out += ':';
        writeJson(out, member);
      }
      out += '}';
      return;
    }
    // The library writes these so the digits match its own output exactly.
    default:
      // Doubles (shortest round-trip digits), binary and discarded values.
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
  }
}

}  // namespace qd
