#include "shell/serve/termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "lib/app_error.h"

namespace qd {

namespace {

// Written by the handler, so a plain int: only async-signal-safe work happens there.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previousInt {};
struct sigaction previousTerm {};

void onSignal(int number) {
  int saved = errno;
  char byte = static_cast<char>(number);
  // The pipe is non-blocking: when it is full a stop is already on its way.
  [[maybe_unused]] ssize_t written = ::write(writeEnd, &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw AppError::io(errno);
  readEnd_ = fds[0];
  writeEnd = fds[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGINT, &action, &previousInt) != 0 ||
      ::sigaction(SIGTERM, &action, &previousTerm) != 0) {
    int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    writeEnd = -1;
    throw AppError::io(error);
  }
  // A thread that blocked them (the serve face's own threads inherit the mask of main) would
  // still leave them pending for another; unblock them here so the handler can run at once.
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGINT);
  sigaddset(&both, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &both, nullptr);
}

TerminationSignals::~TerminationSignals() {
  ::sigaction(SIGINT, &previousInt, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
  int write = writeEnd;
  writeEnd = -1;
  ::close(write);
  ::close(readEnd_);
}

int TerminationSignals::wait() {
  for (;;) {
    pollfd entry{readEnd_, POLLIN, 0};
    int ready = ::poll(&entry, 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    char byte = 0;
    ssize_t n = ::read(readEnd_, &byte, 1);
    if (n == 1) return static_cast<unsigned char>(byte);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return 0;
  }
}

void TerminationSignals::wake() {
  char byte = 0;
  [[maybe_unused]] ssize_t written = ::write(writeEnd, &byte, 1);
}

}  // namespace qd
