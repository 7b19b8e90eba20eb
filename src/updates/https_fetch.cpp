#include "updates/https_fetch.h"

#include <new>
#include <optional>

#include "lib/app_error.h"
#include "lib/curl_handles.h"
#include "lib/version.h"

namespace qd {

namespace {

struct Transfer {
  CURL* curl;
  const ChunkCallback* onChunk;
  std::string body;
  bool stopped = false;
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
  try {
    transfer->body.append(data, length);
    if (transfer->onChunk && *transfer->onChunk) {
      curl_off_t announced = -1;
      curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      std::optional<std::uint64_t> total;
      if (announced >= 0) total = static_cast<std::uint64_t>(announced);
      if (!(*transfer->onChunk)(length, total)) {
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

}  // namespace

std::string fetchHttps(const std::string& url, const std::string& caFile, const std::string& what,
                       const ChunkCallback* onChunk) {
  EasyHandle easy;
  CURL* curl = easy.get();
  if (curl == nullptr) throw std::bad_alloc();
  Transfer transfer{curl, onChunk, {}};
  char errorText[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Only HTTPS, also after a redirect: nothing of an update may travel unprotected.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled server would otherwise keep the status at "checking" or "downloading" forever.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  CURLcode code = curl_easy_perform(curl);
  if (transfer.stopped) throw AppError::message(what + ": the transfer was stopped");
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
