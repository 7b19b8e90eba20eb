#pragma once

#include <string>

#include "support/temp_dir.h"

namespace qd::test {

// A passwordless key pair made by the minisign tool itself, so signatures in tests come from the
// reference implementation.
class MinisignKeys {
 public:
  MinisignKeys();

  // The public-key file's text ("untrusted comment: ...\n<key line>\n").
  const std::string& publicKeyFile() const { return publicKeyFile_; }
  // The form a build is configured with: Base64 of the whole public-key file.
  std::string publicKeyBase64() const;
  // Signs a file with the tool (prehashed unless legacy) and returns the signature file's text.
  std::string sign(const std::string& path, const std::string& trustedComment,
                   bool legacy = false) const;

 private:
  TempDir dir_;
  std::string publicKeyFile_;
};

// Whole-file helpers for tests; they throw std::runtime_error on failure.
std::string readTextFile(const std::string& path);
void writeTextFile(const std::string& path, const std::string& contents);
// Runs a shell command and throws when it does not exit with 0.
void runShell(const std::string& command);

}  // namespace qd::test
