/*
 * Runs the nghttpd program as a child process on a port taken from freeLoopbackPort. The
 * constructor forks and execs it, then polls with TCP connects until the port accepts. It fails if
 * the child exits first, or if the 30-second deadline passes, in which case the child is killed
 * and reaped. The destructor sends SIGTERM and waits, so the child is not left running after the
 * test.
 */
#include "support/nghttpd_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/closed_port.h"

namespace qd::test {

namespace {

// Opens a fresh connection to the port and closes it at once; true once something is listening
// there.
bool accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

NghttpdServer::NghttpdServer(const std::string& docRoot, const std::string& keyFile,
                             const std::string& certFile)
    : port_(freeLoopbackPort()) {
  // The port text is built before fork, so the child only has to call exec.
  std::string port = std::to_string(port_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    execlp("nghttpd", "nghttpd", "-a", "127.0.0.1", "-d", docRoot.c_str(), port.c_str(),
           keyFile.c_str(), certFile.c_str(), static_cast<char*>(nullptr));
    // Reached only if exec failed. _exit leaves without running the parent's destructors or exit
    // handlers, and the code 127 is what waitpid then sees.
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!accepts(port_)) {
    int status = 0;
    // WNOHANG checks without blocking; a reaped child means nghttpd has already exited and will
    // never accept.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("nghttpd exited before accepting connections");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The child is reaped after it is killed, so no zombie process is left behind when the
      // constructor throws.
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      throw std::runtime_error("nghttpd did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

NghttpdServer::~NghttpdServer() {
  // Only a live child pid is signalled and waited for.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string NghttpdServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace qd::test
