#include "updates/https_fetch.h"

#include <new>
#include <optional>

#include "lib/app_error.h"
#include "lib/curl_handles.h"
#include "lib/text.h"
#include "lib/version.h"

namespace qd {

namespace {

struct Transfer {
  CURL* curl;
  const HttpsFetch& fetch;
  std::string body;
  bool stopped = false;
  bool tooLarge = false;
};

bool success(long status) {
  return status >= 200 && status < 300;
}

size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
  // An error page is neither kept nor reported as progress; the status decides afterwards.
  if (!success(status)) return length;
  if (transfer->body.size() + length > transfer->fetch.maxBytes) {
    transfer->tooLarge = true;
    return 0;
  }
  try {
    transfer->body.append(data, length);
    const ChunkCallback* onChunk = transfer->fetch.onChunk;
    if (onChunk && *onChunk) {
      curl_off_t announced = -1;
      curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      std::optional<std::uint64_t> total;
      if (announced >= 0) total = static_cast<std::uint64_t>(announced);
      if (!(*onChunk)(length, total)) {
        transfer->stopped = true;
        return 0;
      }
    }
  } catch (...) {
    // An exception must not cross libcurl's C frames; failing the write ends the transfer.
    transfer->stopped = true;
    return 0;
  }
  return length;
}

// Also called while connecting and while nothing arrives, so a stop is heard even from a server
// that never answers.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  const auto& stopRequested = transfer->fetch.stopRequested;
  try {
    if (stopRequested && stopRequested()) {
      transfer->stopped = true;
      return 1;
    }
  } catch (...) {
    transfer->stopped = true;
    return 1;
  }
  return 0;
}

// Every option matters: the protocol limits carry the promise that nothing of an update travels
// unprotected, so an option libcurl refuses fails the fetch rather than being left out.
class Options {
 public:
  Options(CURL* curl, const std::string& what) : curl_(curl), what_(what) {}

  template <class T>
  void set(CURLoption option, T value) {
    CURLcode code = curl_easy_setopt(curl_, option, value);
    if (code != CURLE_OK) {
      throw AppError::message(what_ + ": cannot set up the transfer: " + curl_easy_strerror(code));
    }
  }

 private:
  CURL* curl_;
  const std::string& what_;
};

}  // namespace

std::string fetchHttps(const HttpsFetch& fetch) {
  EasyHandle easy;
  CURL* curl = easy.get();
  if (curl == nullptr) throw std::bad_alloc();
  Transfer transfer{curl, fetch, {}};
  char errorText[CURL_ERROR_SIZE] = {};
  const std::string& what = fetch.what;

  Options opt(curl, what);
  opt.set(CURLOPT_URL, fetch.url.c_str());
  // Only HTTPS, also after a redirect: nothing of an update may travel unprotected.
  opt.set(CURLOPT_PROTOCOLS_STR, "https");
  opt.set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  opt.set(CURLOPT_FOLLOWLOCATION, 1L);
  opt.set(CURLOPT_MAXREDIRS, 10L);
  opt.set(CURLOPT_USERAGENT, kUserAgent);
  opt.set(CURLOPT_NOSIGNAL, 1L);
  opt.set(CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled server would otherwise keep the status at "checking" or "downloading" forever.
  opt.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  opt.set(CURLOPT_LOW_SPEED_TIME, 60L);
  // Refused up front when the server announces more; counted while receiving when it does not.
  opt.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(fetch.maxBytes));
  if (!fetch.caFile.empty()) opt.set(CURLOPT_CAINFO, fetch.caFile.c_str());
  opt.set(CURLOPT_ERRORBUFFER, errorText);
  opt.set(CURLOPT_WRITEFUNCTION, onWrite);
  opt.set(CURLOPT_WRITEDATA, &transfer);
  opt.set(CURLOPT_XFERINFOFUNCTION, onProgress);
  opt.set(CURLOPT_XFERINFODATA, &transfer);
  opt.set(CURLOPT_NOPROGRESS, 0L);

  CURLcode code = curl_easy_perform(curl);
  if (transfer.stopped) throw AppError::message(what + ": the transfer was stopped");
  if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    throw AppError::message(what + ": the file is larger than " + sizeLimitText(fetch.maxBytes));
  }
  if (code != CURLE_OK) {
    std::string reason = errorText[0] ? errorText : curl_easy_strerror(code);
    throw AppError::message(what + ": " + reason);
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (!success(status)) {
    throw AppError::message(what + ": the server answered HTTP " + std::to_string(status));
  }
  return std::move(transfer.body);
}

}  // namespace qd
