/*
 * Parses minisign public keys and checks minisign signature files with libsodium. Both entry
 * points call initSodium first. Both rely on the strict Base64 decoder and on a line splitter that
 * tolerates CRLF. A key is reduced to its 8-byte key id and 32-byte Ed25519 key. verifyMinisign
 * checks four things in turn: the signature file's layout, the algorithm tag, that the key ids
 * match, the message signature and then the global signature over the trusted comment. Every
 * failure throws AppError with a message naming which step failed.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_error.h"
#include "lib/text.h"

namespace qd {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

void initSodium() {
  if (sodium_init() < 0) throw AppError::message("The signature library could not start");
}

// Strict: the whole text must be Base64 of exactly the expected length.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<std::uint8_t> out(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// A trailing newline adds no empty last line: "a\nb\n" gives ["a", "b"], because the loop stops
// once the remaining text is empty.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<MinisignPublicKey> keyFromLine(std::string_view line) {
  auto bytes = decodeBase64(trimAscii(line));
  // The 42 bytes are a 2-byte algorithm tag, the 8-byte key id and the 32-byte key, matching the
  // memcpy offsets below.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::nullopt;
  }
  MinisignPublicKey key;
  std::memcpy(key.keyId.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

std::optional<MinisignPublicKey> keyFromFile(std::string_view text) {
  // The text is trimmed first so that surrounding blank lines do not count toward the required two
  // lines.
  auto lines = splitLines(trimAscii(text));
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return std::nullopt;
  return keyFromLine(lines[1]);
}

}  // namespace

MinisignPublicKey parseMinisignPublicKey(std::string_view text) {
  initSodium();
  text = trimAscii(text);
  std::optional<MinisignPublicKey> key;
  // Three forms are tried. Text starting with the untrusted comment is a key file. Base64 whose
  // decoding starts with that comment is an encoded key file. Any other Base64 is taken as a bare
  // key line, and keyFromLine decodes the original text again.
  if (text.starts_with(kUntrustedPrefix)) {
    key = keyFromFile(text);
  } else if (auto decoded = decodeBase64(text)) {
    std::string_view inner(reinterpret_cast<const char*>(decoded->data()), decoded->size());
    key = inner.starts_with(kUntrustedPrefix) ? keyFromFile(inner) : keyFromLine(text);
  }
  if (!key) throw AppError::message("The update public key is not a minisign public key");
  return *key;
}

void verifyMinisign(std::string_view message, std::string_view signatureText,
                    const MinisignPublicKey& key) {
  initSodium();
  const AppError malformed = AppError::message("The update signature is malformed");
  auto lines = splitLines(trimAscii(signatureText));
  // The expected lines are: untrusted comment, signature, trusted comment, global signature.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    throw malformed;
  }
  auto signature = decodeBase64(lines[1]);
  auto global = decodeBase64(lines[3]);
  // The signature line must decode to 2 + 8 + crypto_sign_BYTES bytes (74 with libsodium's 64-byte
  // Ed25519 signatures). The global signature line must decode to exactly crypto_sign_BYTES.
  if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES || !global ||
      global->size() != crypto_sign_BYTES) {
    throw malformed;
  }
  const std::uint8_t* algorithm = signature->data();
  const std::uint8_t* keyId = algorithm + 2;
  const std::uint8_t* sig = keyId + 8;
  bool prehashed;
  if (algorithm[0] == 'E' && algorithm[1] == 'd') {
    prehashed = false;
  } else if (algorithm[0] == 'E' && algorithm[1] == 'D') {
    prehashed = true;
  } else {
    throw AppError::message("The update signature uses an unknown algorithm");
  }
  // The key ids are compared before any cryptography, so a file signed with another key gets its
  // own message instead of a generic mismatch.
  if (std::memcmp(keyId, key.keyId.data(), key.keyId.size()) != 0) {
    throw AppError::message("The update was signed with a different key");
  }

  const auto* data = reinterpret_cast<const unsigned char*>(message.data());
  int verified;
  if (prehashed) {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    // Unkeyed crypto_generichash with crypto_generichash_BYTES_MAX output, and the signature is
    // checked over that hash. This is the prehashed form the tag selects.
    crypto_generichash(hash, sizeof hash, data, message.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig, hash, sizeof hash, key.key.data());
  } else {
    verified = crypto_sign_verify_detached(sig, data, message.size(), key.key.data());
  }
  if (verified != 0) {
    throw AppError::message("The update signature does not match the downloaded archive");
  }

  // The global signature covers the signature and the trusted comment, so the comment cannot be
  // swapped for another one.
  std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  // The bytes checked by the global signature are the 64 signature bytes followed by the trusted
  // comment text without its prefix.
  std::vector<std::uint8_t> signed_(sig, sig + crypto_sign_BYTES);
  signed_.insert(signed_.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_.data(), signed_.size(), key.key.data()) !=
      0) {
    throw AppError::message("The trusted comment of the update signature does not verify");
  }
}

}  // namespace qd
