#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qd {

// Bytes from the system's secure random source (getrandom); throws AppError::io on failure.
void secureRandomBytes(void* out, std::size_t size);
// 2 * bytes lower-case hex characters of secure randomness.
std::string randomHex(std::size_t bytes);
// A random version-4 UUID: 36 lower-case characters with hyphens (8-4-4-4-12).
std::string newUuid();

// newUuid for many ids in a row (an import stores tens of thousands): the system's source is
// asked once per 64 ids rather than once per id. One owner, one thread; never copied.
class UuidBatch {
 public:
  UuidBatch() = default;
  UuidBatch(const UuidBatch&) = delete;
  UuidBatch& operator=(const UuidBatch&) = delete;
  UuidBatch(UuidBatch&&) = default;
  UuidBatch& operator=(UuidBatch&&) = default;

  std::string next();

 private:
  std::array<std::uint8_t, 16 * 64> pool_{};
  std::size_t used_ = pool_.size();
};

}  // namespace qd
