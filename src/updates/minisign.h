#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qd {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

// Accepts the Base64 encoding of a minisign public-key file, the key file's text itself, or its
// bare key line. Throws AppError when none of them is recognised.
MinisignPublicKey parseMinisignPublicKey(std::string_view text);

// Checks a minisign signature file's text against the message: the signature in either form
// (Ed25519 over the message, or over its BLAKE2b-512 hash), the key id, and the global signature
// that binds the trusted comment. Throws AppError naming what did not verify.
void verifyMinisign(std::string_view message, std::string_view signatureText,
                    const MinisignPublicKey& key);

}  // namespace qd
