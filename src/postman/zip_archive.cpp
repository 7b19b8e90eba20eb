/*
 * Wraps libzip to read a ZIP archive from a memory buffer. open builds a buffer source and an
 * archive handle; info and read then work by entry index below entryCount. Each failure comes back
 * as libzip's error text in the variant's string alternative rather than as an exception. One
 * ZipArchive owns the handle and hands it on when moved, and the buffer must outlive it because
 * the source is created with freep 0, so libzip never frees it.
 */
#include "postman/zip_archive.h"

#include <zip.h>

#include <memory>

#include "lib/text.h"
#include "postman/text_rules.h"

namespace qd::postman {

namespace {

// The text is copied before the caller finalises the error, since it is held in the error's own
// storage.
std::string errorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  return text;
}

std::string archiveError(zip_t* handle) {
  return errorText(zip_get_error(handle));
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::variant<ZipArchive, std::string> ZipArchive::open(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    std::string text = errorText(&error);
    zip_error_fini(&error);
    return text;
  }
  zip_t* handle = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (handle == nullptr) {
    // When opening fails the source is still the caller's to free; on success the handle has taken
    // it over.
    zip_source_free(source);
    std::string text = errorText(&error);
    zip_error_fini(&error);
    return text;
  }
  zip_error_fini(&error);
  return ZipArchive(handle);
}

// The current handle is discarded before the other's is taken, and the other is left empty so its
// destructor does nothing.
ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) zip_discard(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

ZipArchive::~ZipArchive() {
  // Read-only: nothing to write back, so discard rather than close.
  if (handle_ != nullptr) zip_discard(handle_);
}

std::uint64_t ZipArchive::entryCount() const {
  zip_int64_t n = zip_get_num_entries(handle_, 0);
  // A negative count from libzip is reported as zero entries.
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::variant<ZipEntryInfo, std::string> ZipArchive::info(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // ZIP_FL_ENC_RAW gives the name bytes as stored, so the code below chooses between UTF-8 and
  // code page 437 itself.
  if (zip_stat_index(handle_, index, ZIP_FL_ENC_RAW, &stat) != 0) return archiveError(handle_);
  ZipEntryInfo out;
  if ((stat.valid & ZIP_STAT_NAME) && stat.name != nullptr) {
    std::string_view raw = stat.name;
    out.name = isValidUtf8(raw) ? std::string(raw) : decodeCp437(raw);
  }
  if (stat.valid & ZIP_STAT_SIZE) out.size = stat.size;
  return out;
}

// The limit is checked before each chunk is appended, so no more than limit bytes are ever held:
// with a limit of 100, a first 64 KiB chunk fails at once. in_place_index is needed because both
// alternatives are std::string; index 0 holds data, 1 the error.
std::variant<std::string, std::string> ZipArchive::read(std::uint64_t index,
                                                        std::uint64_t limit) const {
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(handle_, index, 0));
  if (!file)
    return std::variant<std::string, std::string>(std::in_place_index<1>, archiveError(handle_));
  std::string data;
  char buffer[64 * 1024];
  while (true) {
    zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                    errorText(zip_file_get_error(file.get())));
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::uint64_t>(n) > limit) {
      return std::variant<std::string, std::string>(
          std::in_place_index<1>, "the unpacked data is larger than " + sizeLimitText(limit));
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(data));
}

}  // namespace qd::postman
