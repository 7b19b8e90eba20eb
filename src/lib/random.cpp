/*
 * Produces secure random bytes from getrandom and formats them as hex strings or version-4 UUIDs.
 * UuidBatch fills a 1024-byte pool at once, cuts it into 16-byte slices, and zeroes each slice
 * once it has been formatted.
 */
#include "lib/random.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "lib/app_error.h"

namespace qd {

void secureRandomBytes(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    // getrandom may return fewer bytes than asked for; the loop advances by what was received. An
    // interruption (EINTR) retries, and any other error throws.
    ssize_t got = getrandom(p, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw AppError::io(errno);
    }
    p += got;
    size -= static_cast<std::size_t>(got);
  }
}

namespace {
constexpr char kHex[] = "0123456789abcdef";
}

std::string randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  secureRandomBytes(raw.data(), raw.size());
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char c : raw) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

namespace {

std::string formatUuid(const std::uint8_t* random) {
  std::uint8_t b[16];
  std::copy(random, random + 16, b);
  // Sets the version nibble to 4 and the variant bits to 10; for example, byte 6 of 0xFF becomes
  // 0x4F and byte 8 of 0xFF becomes 0xBF.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // A hyphen before bytes 4, 6, 8 and 10 produces the 8-4-4-4-12 layout.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 15];
  }
  return out;
}

}  // namespace

std::string newUuid() {
  std::uint8_t b[16];
  secureRandomBytes(b, sizeof b);
  return formatUuid(b);
}

std::string UuidBatch::next() {
  // used_ starts at the pool size, so the first call fills the pool; after 64 ids it is filled
  // again.
  if (used_ == pool_.size()) {
    secureRandomBytes(pool_.data(), pool_.size());
    used_ = 0;
  }
  std::string id = formatUuid(pool_.data() + used_);
  // Each id's bytes are used once and not kept.
  std::fill(pool_.begin() + static_cast<std::ptrdiff_t>(used_),
            pool_.begin() + static_cast<std::ptrdiff_t>(used_ + 16), 0);
  used_ += 16;
  return id;
}

}  // namespace qd
