/*
 * Tests parseMinisignPublicKey and verifyMinisign against signatures that MinisignKeys makes over
 * a file, in both the prehashed and the legacy form. Each kind of tampering must give its own
 * AppError text.
 */
#include "updates/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "lib/app_error.h"
#include "support/minisign_keys.h"
#include "support/temp_dir.h"

namespace qd {
namespace {

using test::MinisignKeys;

std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AppError& error) {
    return error.text();
  }
  return "(no error)";
}

// Splits on '\n' and drops the separators; "a\nb\n" and "a\nb" both give {"a","b"}, and empty text
// gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Ends every line with '\n', the inverse of lines for text that ends with a newline.
std::string joinLines(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += part + "\n";
  return out;
}

class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The signature is made over the file on disk, and verification gets the same bytes from
    // memory.
    message = std::string("archive bytes\n") + std::string(5000, 'x');
    path = dir.file("update.tar.gz");
    test::writeTextFile(path, message);
  }

  test::TempDir dir;
  MinisignKeys keys;
  std::string message;
  std::string path;
};

TEST_F(MinisignTest, VerifiesSignaturesMadeByTheMinisignToolInBothForms) {
  MinisignPublicKey key = parseMinisignPublicKey(keys.publicKeyBase64());
  for (bool legacy : {false, true}) {
    // The signature text has four lines: untrusted comment, signature, trusted comment and global
    // signature. The later index-based edits rely on that order.
    std::string signature = keys.sign(path, "timestamp:1 file:update.tar.gz", legacy);
    // "ED" (prehashed) encodes as "RU", legacy "Ed" as "RW": both forms really are exercised.
    EXPECT_EQ(lines(signature).at(1).substr(0, 2), legacy ? "RW" : "RU");
    EXPECT_EQ(errorOf([&] { verifyMinisign(message, signature, key); }), "(no error)")
        << (legacy ? "legacy" : "prehashed");
    // Windows line ends in a hand-edited signature file are tolerated.
    std::string crlf;
    for (const auto& line : lines(signature)) crlf += line + "\r\n";
    EXPECT_EQ(errorOf([&] { verifyMinisign(message, crlf, key); }), "(no error)");
  }
}

TEST_F(MinisignTest, ReadsThePublicKeyInEachForm) {
  MinisignPublicKey fromBase64 = parseMinisignPublicKey(keys.publicKeyBase64());
  MinisignPublicKey fromFile = parseMinisignPublicKey(keys.publicKeyFile());
  MinisignPublicKey fromLine = parseMinisignPublicKey(lines(keys.publicKeyFile()).at(1));
  EXPECT_EQ(fromBase64.key, fromFile.key);
  EXPECT_EQ(fromBase64.key, fromLine.key);
  EXPECT_EQ(fromBase64.keyId, fromLine.keyId);

  // Empty text, non-key text, too-short key material and a file whose key line is too short all
  // give the same error.
  for (std::string bad :
       {"", "hello", "dW50cnVzdGVkIGNvbW1lbnQ6", "untrusted comment: x\nAAAA\n"}) {
    EXPECT_EQ(errorOf([&] { parseMinisignPublicKey(bad); }),
              "The update public key is not a minisign public key")
        << bad;
  }
}

TEST_F(MinisignTest, RejectsEveryAlteration) {
  MinisignPublicKey key = parseMinisignPublicKey(keys.publicKeyBase64());
  for (bool legacy : {false, true}) {
    std::string signature = keys.sign(path, "trusted text", legacy);
    auto parts = lines(signature);

    std::string changedMessage = message;
    // Flips the lowest bit of byte 100, well inside the 5000-byte body.
    changedMessage[100] ^= 1;
    EXPECT_EQ(errorOf([&] { verifyMinisign(changedMessage, signature, key); }),
              "The update signature does not match the downloaded archive");
    EXPECT_EQ(errorOf([&] { verifyMinisign(message + "!", signature, key); }),
              "The update signature does not match the downloaded archive");

    auto otherComment = parts;
    // Only the case of one letter changes, yet the global signature line covers the trusted
    // comment and fails.
    otherComment[2] = "trusted comment: trusted texT";
    EXPECT_EQ(errorOf([&] { verifyMinisign(message, joinLines(otherComment), key); }),
              "The trusted comment of the update signature does not verify");

    // The untrusted comment is not covered by anything, by design.
    auto otherUntrusted = parts;
    otherUntrusted[0] = "untrusted comment: anything";
    EXPECT_EQ(errorOf([&] { verifyMinisign(message, joinLines(otherUntrusted), key); }),
              "(no error)");

    // Malformed cases: the global signature line missing, a non-base64 signature line, a trusted
    // comment without its prefix, a global signature with its first four characters cut, and empty
    // text.
    for (auto broken :
         {joinLines({parts[0], parts[1], parts[2]}),
          joinLines({parts[0], "not base64!", parts[2], parts[3]}),
          joinLines({parts[0], parts[1], "comment: x", parts[3]}),
          joinLines({parts[0], parts[1], parts[2], parts[3].substr(4)}), std::string("")}) {
      EXPECT_EQ(errorOf([&] { verifyMinisign(message, broken, key); }),
                "The update signature is malformed")
          << broken;
    }
  }
}

TEST_F(MinisignTest, RejectsOtherKeysEvenWithTheSameKeyId) {
  std::string signature = keys.sign(path, "c");
  MinisignKeys otherKeys;
  // A different key has a different key id, which is reported before any signature check.
  EXPECT_EQ(errorOf([&] {
              verifyMinisign(message, signature, parseMinisignPublicKey(otherKeys.publicKeyFile()));
            }),
            "The update was signed with a different key");

  // A key that claims the signer's id but is another key must not pass on the id alone.
  MinisignPublicKey impostor = parseMinisignPublicKey(keys.publicKeyFile());
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
  // Overwrites only the public key bytes with a fresh key, keeping the signer's key id, so the
  // failure comes from the signature check itself.
  crypto_sign_keypair(impostor.key.data(), secret.data());
  EXPECT_EQ(errorOf([&] { verifyMinisign(message, signature, impostor); }),
            "The update signature does not match the downloaded archive");
}

}  // namespace
}  // namespace qd
