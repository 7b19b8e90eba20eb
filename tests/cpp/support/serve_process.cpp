/*
 * Starts the binary in a forked child with stdout piped back, the data directory in the
 * environment and --port 0, then reads the child's first output line to learn its port and token.
 * The constructor returns only after that line matched. waitExit polls the child without blocking
 * and sets pid_ to -1 once it is reaped, so the destructor's kill and wait are skipped after that.
 */
#include "support/serve_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <thread>

namespace qd::test {

ServeProcess::ServeProcess(const std::string& binary, const std::string& dataDir,
                           void (*extraSetup)()) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // In the child, stdout becomes the pipe's write end. _exit(127) is reached only when exec fails;
  // the parent then reads an empty line and throws.
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("QUENDERBY_DATA_DIR", dataDir.c_str(), 1);
    if (extraSetup != nullptr) extraSetup();
    ::execl(binary.c_str(), binary.c_str(), "--serve", "--port", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  std::smatch match;
  static const std::regex ready(R"(^Serving on http://127\.0\.0\.1:(\d+)/\?token=(\w+)$)");
  if (!std::regex_match(line, match, ready)) {
    throw std::runtime_error("unexpected first line: " + line);
  }
  port_ = std::stoi(match[1]);
  token_ = match[2];
}

ServeProcess::~ServeProcess() {
  // pid_ is -1 once waitExit has reaped the child, and killing it again is not needed.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void ServeProcess::signal(int number) {
  ::kill(pid_, number);
}

std::optional<int> ServeProcess::waitExit(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // A child ended by SIGTERM gives -15; a child that calls exit(3) gives 3.
      if (WIFSIGNALED(status)) return -WTERMSIG(status);
      return WEXITSTATUS(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Polling a child's end has no event to wait on short of SIGCHLD handling in the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace qd::test
