/*
 * Runs one HTTP request through libcurl and returns either a response or an error carrying the
 * protocol log. performTransfer sets up a fresh easy handle, builds the header list, loads the
 * cookie jar into libcurl's engine and attaches the body, then calls curl_easy_perform once. Every
 * callback gets the same Exchange, which gathers the body, the last status line, its headers and
 * the log, and feeds the request body back out. Timings and the cookie jar are read from the
 * handle afterwards, whether or not the transfer succeeded.
 */
#include "http/transfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>

#include "http/body_kind.h"
#include "http/error_kind.h"
#include "http/jar_line.h"
#include "http/protocol_log.h"
#include "http/status_line.h"
#include "lib/app_error.h"
#include "lib/curl_handles.h"
#include "lib/text.h"
#include "lib/utf8.h"
#include "lib/version.h"

namespace qd {

namespace {

constexpr long kConnectTimeoutMs = 30000;

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A header line may not break the request apart: CR and LF become spaces.
std::string withoutLineBreaks(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// What the callbacks share with the transfer while libcurl runs.
struct Exchange {
  std::size_t maxBody = kMaxBodyBytes;
  std::string body;
  // Set by onWrite so a refused write is reported as an oversized body, not a plain write error.
  bool bodyLimitHit = false;
  std::string statusLine;
  // Headers of the last response only, name and value trimmed, duplicates kept in arrival order.
  std::vector<std::pair<std::string, std::string>> headers;
  ProtocolLog log;
  // Polled by onProgress; must point at a live flag before the transfer starts.
  const std::atomic<bool>* cancel = nullptr;
  // The request body: text from memory, or a file.
  std::string_view text;
  std::size_t textOffset = 0;
  // Borrowed from performTransfer's InputFile, which outlives the transfer; when set, it takes
  // precedence over text.
  std::FILE* file = nullptr;
};

// libcurl calls this once per header line, status lines included; lines with neither an HTTP/
// prefix nor a colon, such as the blank line ending a block, are ignored.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::size_t n = size * count;
  std::string line = utf8Lossy(std::string_view(data, n));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A redirect, an interim 1xx or a new response: only the last one's headers count.
    ex->statusLine = std::move(line);
    ex->headers.clear();
  } else if (std::size_t colon = line.find(':'); colon != std::string::npos) {
    std::string_view view = line;
    ex->headers.emplace_back(std::string(trimAscii(view.substr(0, colon))),
                             std::string(trimAscii(view.substr(colon + 1))));
  }
  return n;
}

std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::size_t n = size * count;
  // Written as a subtraction so body.size() + n cannot overflow; body never grows past maxBody, so
  // the difference cannot wrap. Example: maxBody 100, body 90, a 16-byte chunk is refused whole
  // and nothing of it kept.
  if (n > ex->maxBody - ex->body.size()) {
    ex->bodyLimitHit = true;
    return 0;  // libcurl stops reading at once and fails with a write error
  }
  ex->body.append(data, n);
  return n;
}

std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::size_t room = size * count;
  if (ex->file != nullptr) {
    // A zero return at end of file tells libcurl the body is complete; only a read error aborts.
    std::size_t got = std::fread(buffer, 1, room, ex->file);
    if (got == 0 && std::ferror(ex->file)) return CURL_READFUNC_ABORT;
    return got;
  }
  std::size_t n = std::min(room, ex->text.size() - ex->textOffset);
  std::memcpy(buffer, ex->text.data() + ex->textOffset, n);
  ex->textOffset += n;
  return n;
}

// A 307 or 308 redirect sends the body again; libcurl rewinds it through here.
int onSeek(void* user, curl_off_t offset, int origin) {
  auto* ex = static_cast<Exchange*>(user);
  // Only absolute, non-negative positions are served; CANTSEEK, unlike FAIL, leaves libcurl free
  // to work around the refusal.
  if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
  if (ex->file != nullptr) {
    return fseeko(ex->file, static_cast<off_t>(offset), SEEK_SET) == 0 ? CURL_SEEKFUNC_OK
                                                                       : CURL_SEEKFUNC_FAIL;
  }
  // An offset past the end is refused, so textOffset never exceeds text.size() and onRead's
  // subtraction cannot wrap.
  if (static_cast<std::uint64_t>(offset) > ex->text.size()) return CURL_SEEKFUNC_FAIL;
  ex->textOffset = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* ex = static_cast<Exchange*>(user);
  // A nonzero return makes libcurl abort the transfer; relaxed ordering suffices because only the
  // flag itself is read.
  return ex->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

int onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  switch (type) {
    case CURLINFO_TEXT:
      ex->log.take(LogLine::Kind::Info, data, size);
      break;
    case CURLINFO_HEADER_IN:
      ex->log.take(LogLine::Kind::In, data, size);
      break;
    case CURLINFO_HEADER_OUT:
      ex->log.take(LogLine::Kind::Out, data, size);
      break;
    default:
      break;  // bodies and TLS records are not logged
  }
  return 0;
}

// libcurl reports these times in seconds; the result is milliseconds, and a failed query counts as
// 0.
double secondsInfo(CURL* h, CURLINFO info) {
  double value = 0;
  if (curl_easy_getinfo(h, info, &value) != CURLE_OK) return 0;
  return value * 1000.0;
}

// libcurl's times are cumulative from the start, so each phase is a difference clamped at 0.
// Example in ms: lookup 10, connect 30, TLS 80, pretransfer 81, first byte 200, total 250 give dns
// 10, tcp 20, tls 50, wait 119, download 50.
Timings readTimings(CURL* h) {
  double n = secondsInfo(h, CURLINFO_NAMELOOKUP_TIME);
  double c = secondsInfo(h, CURLINFO_CONNECT_TIME);
  double a = secondsInfo(h, CURLINFO_APPCONNECT_TIME);
  double p = secondsInfo(h, CURLINFO_PRETRANSFER_TIME);
  double s = secondsInfo(h, CURLINFO_STARTTRANSFER_TIME);
  double t = secondsInfo(h, CURLINFO_TOTAL_TIME);
  double r = secondsInfo(h, CURLINFO_REDIRECT_TIME);
  Timings out;
  out.dns = n;
  out.tcp = std::max(c - n, 0.0);
  out.tls = a > 0 ? std::max(a - c, 0.0) : 0;
  // Wait runs from the latest of connect, TLS and pretransfer to the first byte; with no first
  // byte, wait and download stay 0.
  out.wait = s > 0 ? std::max(s - std::max({c, a, p}), 0.0) : 0;
  out.download = s > 0 ? std::max(t - s, 0.0) : 0;
  out.redirect = r;
  out.total = t;
  return out;
}

long longInfo(CURL* h, CURLINFO info) {
  long value = 0;
  if (curl_easy_getinfo(h, info, &value) != CURLE_OK) return 0;
  return value;
}

std::string stringInfo(CURL* h, CURLINFO info) {
  char* value = nullptr;
  if (curl_easy_getinfo(h, info, &value) != CURLE_OK || value == nullptr) return {};
  return value;
}

std::string remoteAddressOf(CURL* h) {
  std::string ip = stringInfo(h, CURLINFO_PRIMARY_IP);
  if (ip.empty()) return {};
  std::string port = std::to_string(longInfo(h, CURLINFO_PRIMARY_PORT));
  // An IPv6 address holds colons, so it is bracketed: "::1" on port 8080 becomes "[::1]:8080".
  if (ip.find(':') != std::string::npos) return "[" + ip + "]:" + port;
  return ip + ":" + port;
}

// An error raised before anything is sent: only kind and message, the last two fields left empty.
HttpError beforeExchange(std::string kind, std::string message) {
  return HttpError{std::move(kind), std::move(message), std::nullopt, {}};
}

// Records the first option libcurl refuses; later options are skipped once one failed.
class Options {
 public:
  explicit Options(CURL* h) : h_(h) {}
  template <class T>
  void set(CURLoption option, T value) {
    // Sticky: after the first refusal no further option reaches the handle, and error() reports
    // that first code.
    if (refused_ == CURLE_OK) refused_ = curl_easy_setopt(h_, option, value);
  }
  bool ok() const { return refused_ == CURLE_OK; }
  HttpError error() const { return beforeExchange("internal", curl_easy_strerror(refused_)); }

 private:
  CURL* h_;
  CURLcode refused_ = CURLE_OK;
};

bool isPostLike(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH";
}

// The user's Cookie header values with the jar on: trimmed, trailing ";" dropped.
std::string userCookieString(std::string_view value) {
  // Example: " a=1 ; " trims to "a=1 ;", loses the ";", and the second trim leaves "a=1".
  value = trimAscii(value);
  while (!value.empty() && value.back() == ';') value.remove_suffix(1);
  return std::string(trimAscii(value));
}

// Each ";"-separated piece names a cookie by its trimmed text before "="; a piece without "="
// counts whole, empty names are skipped. "a=1; b" gives {a, b}.
std::set<std::string> userCookieNames(const std::vector<std::string>& cookieStrings) {
  std::set<std::string> names;
  for (const std::string& s : cookieStrings) {
    std::string_view rest = s;
    for (;;) {
      std::size_t semi = rest.find(';');
      std::string_view piece = rest.substr(0, semi);
      std::string_view name = trimAscii(piece.substr(0, piece.find('=')));
      if (!name.empty()) names.emplace(name);
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return names;
}

}  // namespace

TransferOutcome performTransfer(const HttpRequest& request,
                                const std::optional<std::vector<Cookie>>& jar,
                                const std::atomic<bool>& cancel, const TransferLimits& limits) {
  TransferOutcome outcome;
  const std::string method = normalizeMethod(request.method);
  // Checked before any handle exists: libcurl reads the URL as a C string, so anything after a nul
  // would be cut off.
  if (std::size_t nul = request.url.find('\0'); nul != std::string::npos) {
    outcome.result = beforeExchange(
        "url", "Bad URL: nul byte found in provided data at position: " + std::to_string(nul));
    return outcome;
  }

  EasyHandle easy;
  if (easy.get() == nullptr) {
    outcome.result = beforeExchange("internal", curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    return outcome;
  }
  CURL* h = easy.get();
  // ex, errorBuffer, headerList, file and form are handed to libcurl by address and stay alive
  // until this function returns, past curl_easy_perform.
  Exchange ex;
  ex.maxBody = limits.maxBodyBytes;
  ex.cancel = &cancel;
  char errorBuffer[CURL_ERROR_SIZE];
  // Emptied first so that, after a failure, an empty buffer means libcurl wrote no detail.
  errorBuffer[0] = '\0';
  const HttpOptions& o = request.options;

  Options opt(h);
  opt.set(CURLOPT_URL, request.url.c_str());
  opt.set(CURLOPT_NOSIGNAL, 1L);
  opt.set(CURLOPT_ERRORBUFFER, errorBuffer);
  opt.set(CURLOPT_HEADERFUNCTION, onHeader);
  opt.set(CURLOPT_HEADERDATA, &ex);
  opt.set(CURLOPT_WRITEFUNCTION, onWrite);
  opt.set(CURLOPT_WRITEDATA, &ex);
  opt.set(CURLOPT_READFUNCTION, onRead);
  opt.set(CURLOPT_READDATA, &ex);
  opt.set(CURLOPT_SEEKFUNCTION, onSeek);
  opt.set(CURLOPT_SEEKDATA, &ex);
  opt.set(CURLOPT_XFERINFOFUNCTION, onProgress);
  opt.set(CURLOPT_XFERINFODATA, &ex);
  opt.set(CURLOPT_DEBUGFUNCTION, onDebug);
  opt.set(CURLOPT_DEBUGDATA, &ex);
  // Verbose mode is what makes libcurl call onDebug; NOPROGRESS 0 likewise turns on onProgress,
  // where cancellation is checked.
  opt.set(CURLOPT_VERBOSE, 1L);
  opt.set(CURLOPT_NOPROGRESS, 0L);
  // An empty string offers every encoding libcurl supports and decodes the body, so onWrite and
  // the size cap see decoded bytes.
  opt.set(CURLOPT_ACCEPT_ENCODING, "");
  opt.set(CURLOPT_FOLLOWLOCATION, o.followRedirects ? 1L : 0L);
  opt.set(CURLOPT_MAXREDIRS, static_cast<long>(o.maxRedirects));
  opt.set(CURLOPT_SSL_VERIFYPEER, o.verifyTls ? 1L : 0L);
  opt.set(CURLOPT_SSL_VERIFYHOST, o.verifyTls ? 2L : 0L);
  opt.set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  // 0 means no overall timeout; otherwise it is capped at kMaxTimeoutMs. Connecting has its own
  // fixed limit either way.
  if (o.timeoutMs != 0) {
    opt.set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(o.timeoutMs, kMaxTimeoutMs)));
  }
  // "2" asks for HTTP/2 over TLS and HTTP/1.1 over plain http, "auto" keeps libcurl's default, and
  // any other value pins HTTP/1.1.
  if (o.httpVersion == "2") {
    opt.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  } else if (o.httpVersion != "auto") {
    opt.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  }
  if (!opt.ok()) {
    outcome.result = opt.error();
    return outcome;
  }

  // Header list.
  const bool jarOn = jar.has_value();
  CurlList headerList;
  std::vector<std::string> userCookies;
  bool hasUserAgent = false, hasExpect = false, hasContentType = false;
  bool listOk = true;
  for (const HeaderPair& header : request.headers) {
    std::string_view key = trimAscii(header.key);
    if (key.empty()) continue;
    // Remembered so each default added after the loop is skipped when the user gave that header.
    hasUserAgent = hasUserAgent || equalsIgnoreCase(key, "user-agent");
    hasExpect = hasExpect || equalsIgnoreCase(key, "expect");
    hasContentType = hasContentType || equalsIgnoreCase(key, "content-type");
    if (jarOn && equalsIgnoreCase(key, "cookie")) {
      // Handed to libcurl's cookie engine instead, so the jar's cookies join them in one header.
      std::string cookies = userCookieString(header.value);
      if (!cookies.empty()) userCookies.push_back(std::move(cookies));
      continue;
    }
    std::string line = withoutLineBreaks(key);
    // libcurl sends "Name;" as a header with an empty value ("Name:" alone would remove it).
    line += header.value.empty() ? ";" : ": " + withoutLineBreaks(header.value);
    listOk = listOk && headerList.append(line.c_str());
  }
  if (!hasUserAgent) {
    listOk = listOk && headerList.append((std::string("User-Agent: ") + kUserAgent).c_str());
  }
  // Without this libcurl asks large bodies for "100-continue" and waits for the server.
  if (!hasExpect) listOk = listOk && headerList.append("Expect:");
  // Multipart is left out so libcurl can set its own multipart type with the boundary.
  const OutBody::Kind bodyKind = request.body.kind;
  if (!hasContentType && (bodyKind == OutBody::Kind::Text || bodyKind == OutBody::Kind::File ||
                          (bodyKind == OutBody::Kind::None && isPostLike(method)))) {
    // Otherwise libcurl labels every POST as a urlencoded form.
    listOk = listOk && headerList.append("Content-Type:");
  }
  if (!listOk) {
    outcome.result = beforeExchange("internal", curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    return outcome;
  }

  // Cookies into libcurl's engine: the jar minus what the user set by hand.
  std::optional<std::vector<Cookie>> sent;
  // The jar is filtered before loading: a cookie whose name the user set in a Cookie header is
  // left out, so only the user's value goes out. The filtered list is what jarSent reports.
  if (jarOn) {
    std::set<std::string> overridden = userCookieNames(userCookies);
    sent.emplace();
    for (const Cookie& cookie : *jar) {
      if (overridden.count(cookie.name) == 0) sent->push_back(cookie);
    }
    // An empty file name switches the cookie engine on without reading any file, so it holds only
    // the lines loaded next.
    opt.set(CURLOPT_COOKIEFILE, "");
    for (const Cookie& cookie : *sent) opt.set(CURLOPT_COOKIELIST, formatJarLine(cookie).c_str());
    if (!userCookies.empty()) {
      std::string joined;
      for (const std::string& s : userCookies) {
        if (!joined.empty()) joined += "; ";
        joined += s;
      }
      opt.set(CURLOPT_COOKIE, joined.c_str());
    }
  }

  // Body and method.
  InputFile file;
  std::optional<CurlMime> form;
  // Every body case below turns on POST mode, and any method but POST then replaces the request's
  // method name, so a PUT sends its body the same way under its own name.
  const bool customMethod = method != "POST";
  switch (bodyKind) {
    case OutBody::Kind::None:
      if (method == "GET") {
        opt.set(CURLOPT_HTTPGET, 1L);
      } else if (method == "HEAD") {
        opt.set(CURLOPT_NOBODY, 1L);
      } else if (isPostLike(method)) {
        opt.set(CURLOPT_POST, 1L);
        // An explicit zero size makes a bodyless POST-like request declare an empty body instead
        // of pulling one through onRead.
        opt.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        if (customMethod) opt.set(CURLOPT_CUSTOMREQUEST, method.c_str());
      } else {
        opt.set(CURLOPT_CUSTOMREQUEST, method.c_str());
      }
      break;
    case OutBody::Kind::Text:
    case OutBody::Kind::File: {
      curl_off_t size = 0;
      if (bodyKind == OutBody::Kind::Text) {
        // A view, not a copy: request outlives the transfer as the caller's argument.
        ex.text = request.body.text;
        size = static_cast<curl_off_t>(ex.text.size());
      } else {
        file = InputFile(std::fopen(request.body.path.c_str(), "rb"));
        if (file.get() == nullptr) {
          int err = errno;
          outcome.result = beforeExchange(
              "file", "Cannot open " + request.body.path + ": " + AppError::io(err).text());
          return outcome;
        }
        ex.file = file.get();
        struct stat info {};
        if (fstat(fileno(file.get()), &info) == 0) size = static_cast<curl_off_t>(info.st_size);
      }
      // With the size known, libcurl declares it and pulls the bytes through onRead.
      opt.set(CURLOPT_POST, 1L);
      opt.set(CURLOPT_POSTFIELDSIZE_LARGE, size);
      if (customMethod) opt.set(CURLOPT_CUSTOMREQUEST, method.c_str());
      break;
    }
    case OutBody::Kind::Multipart: {
      form.emplace(h);
      if (form->get() == nullptr) {
        outcome.result = beforeExchange("internal", std::string("Cannot build form data: ") +
                                                        curl_easy_strerror(CURLE_OUT_OF_MEMORY));
        return outcome;
      }
      for (const MultipartPart& part : request.body.parts) {
        if (part.filePath) {
          std::error_code ec;
          // Missing files are reported, with their path, before the part is added; an error from
          // exists itself counts as missing.
          if (!std::filesystem::exists(*part.filePath, ec)) {
            outcome.result = beforeExchange("file", "File not found: " + *part.filePath);
            return outcome;
          }
        }
        curl_mimepart* piece = curl_mime_addpart(form->get());
        CURLcode code = piece == nullptr ? CURLE_OUT_OF_MEMORY : CURLE_OK;
        if (code == CURLE_OK) code = curl_mime_name(piece, part.name.c_str());
        if (code == CURLE_OK) {
          if (part.filePath) {
            code = curl_mime_filedata(piece, part.filePath->c_str());
          } else {
            const std::string& value = part.value ? *part.value : std::string();
            code = curl_mime_data(piece, value.data(), value.size());
          }
        }
        if (code == CURLE_OK && part.contentType && !part.contentType->empty()) {
          code = curl_mime_type(piece, part.contentType->c_str());
        }
        if (code != CURLE_OK) {
          outcome.result = beforeExchange(
              "internal", std::string("Cannot build form data: ") + curl_easy_strerror(code));
          return outcome;
        }
      }
      opt.set(CURLOPT_MIMEPOST, form->get());
      if (customMethod) opt.set(CURLOPT_CUSTOMREQUEST, method.c_str());
      break;
    }
  }
  opt.set(CURLOPT_HTTPHEADER, headerList.get());
  if (!opt.ok()) {
    outcome.result = opt.error();
    return outcome;
  }

  CURLcode code = curl_easy_perform(h);

  // Read even on failure, so an error carries how far the exchange got.
  Timings timings = readTimings(h);
  if (jarOn) {
    curl_slist* raw = nullptr;
    // The engine's cookies after the exchange, including any the server set or changed; if the
    // query fails, the jar is reported back as sent.
    if (curl_easy_getinfo(h, CURLINFO_COOKIELIST, &raw) == CURLE_OK) {
      CurlList lines(raw);
      outcome.jarBack = parseJarLines(lines.get());
    } else {
      outcome.jarBack = sent;
    }
    outcome.jarSent = std::move(sent);
  }

  if (code != CURLE_OK) {
    HttpError error;
    // The body-limit flag lets errorKindOf tell an oversized body from other write failures.
    error.kind = errorKindOf(code, ex.bodyLimitHit);
    if (error.kind == "too_large") {
      error.message = "The response is larger than 512 MB";
    } else if (error.kind == "cancelled") {
      error.message = "Request cancelled";
    } else {
      // libcurl's error buffer holds the specific detail when it wrote one; otherwise the generic
      // text for the code.
      error.message = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    }
    error.timings = timings;
    error.log = std::move(ex.log.lines());
    outcome.result = std::move(error);
    return outcome;
  }

  HttpResponse response;
  response.execId = request.execId;
  // After redirects these describe the last response, matching the status line and headers
  // onHeader kept.
  response.status = longInfo(h, CURLINFO_RESPONSE_CODE);
  response.url = stringInfo(h, CURLINFO_EFFECTIVE_URL);
  if (response.url.empty()) response.url = request.url;
  response.remoteAddress = remoteAddressOf(h);
  response.headersSize = longInfo(h, CURLINFO_HEADER_SIZE);
  response.redirects = longInfo(h, CURLINFO_REDIRECT_COUNT);
  response.timings = timings;
  response.httpVersion = httpVersionOf(ex.statusLine);
  response.statusText = statusTextOf(ex.statusLine, response.status);
  for (const auto& [name, value] : ex.headers) {
    // No break: with several Content-Type headers the last one wins.
    if (equalsIgnoreCase(name, "content-type")) response.contentType = value;
  }
  response.charset = charsetOf(response.contentType);
  response.bodyKind = bodyKindOf(response.contentType, ex.body);
  response.logTruncated = ex.log.truncated();
  response.log = std::move(ex.log.lines());
  response.headers = std::move(ex.headers);
  // Held behind a shared pointer to const, so holders share one copy and none can change it.
  response.body = std::make_shared<const std::string>(std::move(ex.body));
  outcome.result = std::move(response);
  return outcome;
}

}  // namespace qd
