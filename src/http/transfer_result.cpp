/*
 * Turns the transfer result types into the Json objects the page receives. A response becomes its
 * metadata with the body reduced to its size. An error keeps its kind, message and optional
 * timings. Both share the same timings and log encoders and write a missing history id as null.
 */
#include "http/transfer_result.h"

namespace qd {

namespace {

Json optionalId(std::optional<std::int64_t> id) {
  return id ? Json(*id) : Json(nullptr);
}

// Any value outside the three kinds falls through the switch to the final "info", so every log
// line gets a kind name.
const char* kindName(LogLine::Kind kind) {
  switch (kind) {
    case LogLine::Kind::Info:
      return "info";
    case LogLine::Kind::In:
      return "in";
    case LogLine::Kind::Out:
      return "out";
  }
  return "info";
}

}  // namespace

Json timingsToJson(const Timings& t) {
  Json out = Json::object();
  out["dns"] = t.dns;
  out["tcp"] = t.tcp;
  out["tls"] = t.tls;
  out["wait"] = t.wait;
  out["download"] = t.download;
  out["redirect"] = t.redirect;
  out["total"] = t.total;
  return out;
}

Json logToJson(const std::vector<LogLine>& log) {
  Json out = Json::array();
  for (const LogLine& line : log) {
    Json entry = Json::object();
    entry["kind"] = kindName(line.kind);
    entry["text"] = line.text;
    out.push_back(std::move(entry));
  }
  return out;
}

Json responseMetaToJson(const HttpResponse& r, std::optional<std::int64_t> historyId,
                        const Json& jar) {
  Json out = Json::object();
  out["execId"] = r.execId;
  out["status"] = r.status;
  out["statusText"] = r.statusText;
  out["httpVersion"] = r.httpVersion;
  Json headers = Json::array();
  // Each header becomes a two-element [name, value] array, so header order and repeated names
  // survive.
  for (const auto& [name, value] : r.headers) headers.push_back(Json::array({name, value}));
  out["headers"] = std::move(headers);
  out["url"] = r.url;
  out["remoteAddress"] = r.remoteAddress;
  out["timings"] = timingsToJson(r.timings);
  // A response with no body pointer reports size 0.
  out["bodySize"] = r.body ? r.body->size() : 0;
  out["headersSize"] = r.headersSize;
  out["contentType"] = r.contentType;
  out["bodyKind"] = r.bodyKind;
  out["charset"] = r.charset ? Json(*r.charset) : Json(nullptr);
  out["redirects"] = r.redirects;
  out["log"] = logToJson(r.log);
  out["logTruncated"] = r.logTruncated;
  out["historyId"] = optionalId(historyId);
  // Stored unchanged; the caller decides between null and the saved/removed object.
  out["jar"] = jar;
  return out;
}

Json httpErrorToJson(const HttpError& e, std::optional<std::int64_t> historyId) {
  Json out = Json::object();
  out["kind"] = e.kind;
  out["message"] = e.message;
  out["timings"] = e.timings ? timingsToJson(*e.timings) : Json(nullptr);
  out["log"] = logToJson(e.log);
  out["historyId"] = optionalId(historyId);
  return out;
}

}  // namespace qd
