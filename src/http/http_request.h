#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json.h"

namespace qd {

struct HeaderPair {
  std::string key;
  std::string value;
};

struct MultipartPart {
  std::string name;
  std::optional<std::string> value;
  std::optional<std::string> filePath;
  std::optional<std::string> contentType;
};

// The request body; which members matter depends on kind.
struct OutBody {
  enum class Kind { None, Text, File, Multipart };
  Kind kind = Kind::None;
  std::string text;  // Text
  std::string path;  // File
  std::vector<MultipartPart> parts;
};

// The longest whole-transfer limit libcurl takes (about 24.8 days); longer limits are held to it,
// which no transfer can tell apart from the limit asked for.
inline constexpr std::uint64_t kMaxTimeoutMs = 2147483647;

struct HttpOptions {
  bool followRedirects = true;
  std::uint32_t maxRedirects = 10;
  bool verifyTls = true;
  std::uint64_t timeoutMs = 0;  // 0: no limit on the whole transfer; at most kMaxTimeoutMs
  std::string httpVersion = "1.1";
  bool cookies = true;
};

// One outgoing request exactly as the page prepared it.
struct HttpRequest {
  std::string method;
  std::string url;
  std::vector<HeaderPair> headers;
  OutBody body;
  HttpOptions options;
  std::string execId;
};

// Reads the page's `request` object. Missing or mistyped members fail with AppError::message
// naming the member.
HttpRequest parseHttpRequest(const Json& value);

// Trimmed and upper-cased; "GET" when nothing is left.
std::string normalizeMethod(const std::string& method);

}  // namespace qd
