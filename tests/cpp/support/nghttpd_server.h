#pragma once

#include <sys/types.h>
#include <string>

namespace qd::test {

// nghttpd serving docRoot over HTTP/2 with TLS on 127.0.0.1, for tests of HTTP/2 responses.
// The destructor ends the process.
class NghttpdServer {
 public:
  NghttpdServer(const std::string& docRoot, const std::string& keyFile,
                const std::string& certFile);
  ~NghttpdServer();
  NghttpdServer(const NghttpdServer&) = delete;
  NghttpdServer& operator=(const NghttpdServer&) = delete;

  std::string url(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qd::test
