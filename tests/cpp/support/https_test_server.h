#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace qd::test {

// An HTTPS server on 127.0.0.1 with a certificate made for it at start-up (valid for the address
// 127.0.0.1). Clients trust it through caFile(). Routes are added by the constructor's argument,
// before the server starts; the destructor stops it and waits for its thread.
class HttpsTestServer {
 public:
  explicit HttpsTestServer(const std::function<void(httplib::Server&)>& routes);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:PORT" followed by path.
  std::string url(const std::string& path) const;
  // The PEM certificate to trust.
  const std::string& caFile() const { return caFile_; }

 private:
  TempDir dir_;
  std::string caFile_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> finished_{false};
};

}  // namespace qd::test
