#pragma once

#include <curl/curl.h>

#include <cstdio>
#include <utility>

namespace qd {

// Owners of libcurl's C handles: one owner per handle, move-only, released in the destructor.

class EasyHandle {
 public:
  // A fresh easy handle (libcurl's global set-up runs once before the first). get() is null when
  // libcurl could not allocate one.
  EasyHandle();
  ~EasyHandle();
  EasyHandle(EasyHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  EasyHandle& operator=(EasyHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;

  CURL* get() const { return handle_; }

 private:
  CURL* handle_;
};

// A string list (request headers, or the cookie list libcurl hands back); append copies the text.
class CurlList {
 public:
  CurlList() = default;
  explicit CurlList(curl_slist* adopted) : list_(adopted) {}
  ~CurlList();
  CurlList(CurlList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
  CurlList& operator=(CurlList&& other) noexcept {
    std::swap(list_, other.list_);
    return *this;
  }
  CurlList(const CurlList&) = delete;
  CurlList& operator=(const CurlList&) = delete;

  // false when libcurl could not allocate the entry.
  bool append(const char* line);
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// A multipart body bound to the easy handle it was made for; must die before that handle.
class CurlMime {
 public:
  explicit CurlMime(CURL* easy) : mime_(curl_mime_init(easy)) {}
  ~CurlMime() { curl_mime_free(mime_); }
  CurlMime(CurlMime&& other) noexcept : mime_(std::exchange(other.mime_, nullptr)) {}
  CurlMime& operator=(CurlMime&& other) noexcept {
    std::swap(mime_, other.mime_);
    return *this;
  }
  CurlMime(const CurlMime&) = delete;
  CurlMime& operator=(const CurlMime&) = delete;

  curl_mime* get() const { return mime_; }

 private:
  curl_mime* mime_;
};

// An open file for a streamed request body.
class InputFile {
 public:
  InputFile() = default;
  explicit InputFile(std::FILE* file) : file_(file) {}
  ~InputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  InputFile(InputFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  InputFile& operator=(InputFile&& other) noexcept {
    std::swap(file_, other.file_);
    return *this;
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace qd
