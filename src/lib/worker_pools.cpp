/*
 * Holds two job runners. WorkerPool runs posted jobs first-in first-out on a fixed set of threads
 * that share one queue under one mutex. BlockingPool starts each job through a starter, normally a
 * detached thread, and counts running jobs so that waitIdle and the destructor can wait for them.
 */
#include "lib/worker_pools.h"

namespace qd {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Threads return only once the queue is empty, so jobs queued before destruction still run
      // before the joins finish.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs outside the lock, so other threads can take or post jobs meanwhile.
    job();
  }
}

BlockingPool::BlockingPool(ThreadStarter starter) : starter_(std::move(starter)) {
  if (!starter_) {
    starter_ = [](std::function<void()> job) { std::thread(std::move(job)).detach(); };
  }
}

BlockingPool::~BlockingPool() {
  std::unique_lock lock(mutex_);
  // The counter is the only way to wait for detached threads, and each job's wrapper still uses
  // this object after its job ends.
  idle_.wait(lock, [this] { return running_ == 0; });
}

bool BlockingPool::waitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return running_ == 0; });
}

void BlockingPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    // The count rises before the thread starts, so a job that finishes at once cannot bring it
    // below zero, and waitIdle sees the job.
    ++running_;
  }
  try {
    starter_([this, job = std::move(job)]() mutable {
      job();
      job = nullptr;  // release captures before announcing the end
      std::lock_guard lock(mutex_);
      if (--running_ == 0) idle_.notify_all();
    });
  } catch (...) {
    // No thread will ever count this job down; the destructor must not wait for it.
    std::lock_guard lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
    throw;
  }
}

}  // namespace qd
