#pragma once

#include <cstddef>
#include <string>

namespace qd {

// Bytes from the system's secure random source (getrandom); throws AppError::io on failure.
void secureRandomBytes(void* out, std::size_t size);
// 2 * bytes lower-case hex characters of secure randomness.
std::string randomHex(std::size_t bytes);
// A random version-4 UUID: 36 lower-case characters with hyphens (8-4-4-4-12).
std::string newUuid();

}  // namespace qd
