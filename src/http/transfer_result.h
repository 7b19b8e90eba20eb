#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "http/cookie.h"
#include "lib/json.h"

namespace qd {

// Phases of one transfer in milliseconds.
struct Timings {
  double dns = 0;
  double tcp = 0;
  double tls = 0;
  double wait = 0;
  double download = 0;
  double redirect = 0;
  double total = 0;
};

struct LogLine {
  enum class Kind { Info, In, Out };
  Kind kind = Kind::Info;
  std::string text;
};

// A finished exchange: everything the page sees about the response except the body itself,
// which travels separately (shared, never copied once received).
struct HttpResponse {
  std::string execId;
  long status = 0;
  std::string statusText;
  std::string httpVersion;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string url;
  std::string remoteAddress;
  Timings timings;
  std::int64_t headersSize = 0;
  std::string contentType;
  std::string bodyKind;
  std::optional<std::string> charset;
  std::int64_t redirects = 0;
  std::vector<LogLine> log;
  bool logTruncated = false;
  std::shared_ptr<const std::string> body;
};

// A transfer that did not produce a response. Kinds: url, file, internal, dns, connect, tls,
// timeout, redirects, too_large, cancelled, network.
struct HttpError {
  std::string kind;
  std::string message;
  std::optional<Timings> timings;  // null when the exchange never started
  std::vector<LogLine> log;
};

struct TransferOutcome {
  std::variant<HttpResponse, HttpError> result;
  // With the jar on: the cookies handed to libcurl (the user's Cookie header overrides removed)
  // and what libcurl held afterwards, for the merge. Both absent with the jar off.
  std::optional<std::vector<Cookie>> jarSent;
  std::optional<std::vector<Cookie>> jarBack;
};

Json timingsToJson(const Timings& timings);
Json logToJson(const std::vector<LogLine>& log);
// ResponseMeta: jar is null or {saved, removed}.
Json responseMetaToJson(const HttpResponse& response, std::optional<std::int64_t> historyId,
                        const Json& jar);
Json httpErrorToJson(const HttpError& error, std::optional<std::int64_t> historyId);

}  // namespace qd
