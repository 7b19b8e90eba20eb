#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qd {

// A small fixed pool for ordinary commands: they are short, so a few threads keep up.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Long blocking work (transfers, imports, exports): one thread per job, so any number of sends can
// be in flight and none waits behind another. The destructor waits for running jobs to finish;
// shutting down first makes the jobs end and bounds that wait.
class BlockingPool {
 public:
  // Starts a detached thread running the job; throws std::system_error when none can be created.
  using ThreadStarter = std::function<void(std::function<void()> job)>;

  // starter empty: a plain detached std::thread (tests pass one that fails).
  explicit BlockingPool(ThreadStarter starter = nullptr);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Throws what the starter threw; the job then never runs and is not counted.
  void post(std::function<void()> job);
  // Waits up to limit for the running jobs to end; true when none is left.
  bool waitIdle(std::chrono::milliseconds limit);

 private:
  ThreadStarter starter_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
};

}  // namespace qd
