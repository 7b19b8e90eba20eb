/*
 * Runs libcurl's process-wide set-up once, before the first easy handle exists, and releases the
 * handles and lists that the owner classes hold.
 */
#include "lib/curl_handles.h"

#include <mutex>

namespace qd {

namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// The comma operator makes the one-time global set-up finish before curl_easy_init runs, inside
// the member initialiser.
EasyHandle::EasyHandle() : handle_((initCurlOnce(), curl_easy_init())) {}

EasyHandle::~EasyHandle() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

CurlList::~CurlList() {
  curl_slist_free_all(list_);
}

bool CurlList::append(const char* line) {
  curl_slist* grown = curl_slist_append(list_, line);
  // When allocation fails, list_ keeps the old list, which the destructor still frees.
  if (grown == nullptr) return false;
  list_ = grown;
  return true;
}

}  // namespace qd
