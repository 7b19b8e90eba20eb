#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace qd::test {

// `quenderby --serve` as its own process on a data directory, for what only a whole process shows
// (signals, what is left on disk after it ends). The destructor kills it if it still runs.
class ServeProcess {
 public:
  // extraSetup runs in the child before exec (e.g. to ignore a signal); may be null.
  ServeProcess(const std::string& binary, const std::string& dataDir,
               void (*extraSetup)() = nullptr);
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  void signal(int number);
  // The exit status once it has ended within limit (-signal when a signal ended it).
  std::optional<int> waitExit(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

}  // namespace qd::test
