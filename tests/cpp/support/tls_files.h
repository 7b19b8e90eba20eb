#pragma once

#include <string>

namespace qd::test {

// A fresh self-signed certificate for "localhost" and 127.0.0.1 and its key, made with the
// openssl command in dir.
struct TlsFiles {
  explicit TlsFiles(const std::string& dir);
  std::string certFile;
  std::string keyFile;
};

}  // namespace qd::test
