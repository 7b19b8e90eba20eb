#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

struct zip;

namespace qd::postman {

// One entry's facts, before its bytes are read.
struct ZipEntryInfo {
  std::string name;  // UTF-8; names that are not valid UTF-8 are decoded as code page 437
  std::uint64_t size = 0;
};

// A ZIP archive read from a buffer the caller keeps alive. Failures are returned as the archive
// reader's own text, because they end up inside report lines, not as command errors.
class ZipArchive {
 public:
  static std::variant<ZipArchive, std::string> open(std::string_view bytes);

  ZipArchive(ZipArchive&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  ZipArchive& operator=(ZipArchive&& other) noexcept;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  std::uint64_t entryCount() const;
  std::variant<ZipEntryInfo, std::string> info(std::uint64_t index) const;
  // Reads the whole entry; the reader checks its CRC-32 at the end. At most limit bytes are
  // accepted, whatever the entry's header claims.
  std::variant<std::string, std::string> read(std::uint64_t index, std::uint64_t limit) const;

 private:
  explicit ZipArchive(zip* handle) : handle_(handle) {}
  zip* handle_;
};

}  // namespace qd::postman
