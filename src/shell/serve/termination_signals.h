#pragma once

namespace qd {

// SIGINT and SIGTERM as something a thread can wait for. Both get a handler that writes the
// signal's number into a pipe, so whichever thread the kernel picks to receive one (threads that
// libraries started before main never block them), the default action that would end the process
// with the database still open never runs. Installed also over a SIGINT inherited as ignored.
// One at a time; the previous dispositions come back when it goes.
class TerminationSignals {
 public:
  // Throws AppError when the pipe or a handler cannot be set up.
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Blocks until one of the signals arrives (returns its number) or wake() is called (returns 0).
  int wait();
  // Ends a wait() of another thread.
  void wake();

 private:
  int readEnd_ = -1;
};

}  // namespace qd
