/*
 * Manages OutputBuffer's memory: restart reserves the expected capacity and sets the string's size
 * at most kStep past the cursor; grow extends the size in kStep steps and calls moveTo when
 * capacity runs out; moveTo copies the written bytes into a larger reservation. take hands over
 * exactly the written bytes.
 */
#include "http/output_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qd {

namespace {

// How far the string's size runs ahead of the cursor: well inside the L2 cache.
constexpr std::size_t kStep = 256 * 1024;

void preferHugePages(char* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  // Only allocations of at least two huge pages are advised, and the range is rounded inward to 2
  // MiB boundaries. Example: data at 0x1000 with size 4 MiB gives begin 0x200000 and end 0x400000,
  // one whole huge page.
  if (size < 2 * kHuge) return;
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace

OutputBuffer::OutputBuffer(std::size_t expectedSize) {
  restart(std::string(), expectedSize);
}

void OutputBuffer::restart(std::string storage, std::size_t expectedSize) {
  buffer_ = std::move(storage);
  buffer_.clear();
  // At least 4 * kSlack bytes, so the first room() call fits without growing.
  buffer_.reserve(std::max<std::size_t>(expectedSize, 4 * kSlack));
  preferHugePages(buffer_.data(), buffer_.capacity());
  buffer_.resize(std::min(buffer_.capacity(), kStep));
  cursor_ = buffer_.data();
  limit_ = cursor_ + buffer_.size();
}

void OutputBuffer::grow(std::size_t n) {
  const std::size_t used = size();
  // Capacity at least doubles, so the number of copies grows only logarithmically with the output.
  if (used + n > buffer_.capacity()) moveTo(std::max(used + n + kStep, 2 * buffer_.capacity()));
  buffer_.resize(std::min(buffer_.capacity(), used + std::max(n, kStep)));
  cursor_ = buffer_.data() + used;
  limit_ = buffer_.data() + buffer_.size();
}

void OutputBuffer::moveTo(std::size_t capacity) {
  const std::size_t used = size();
  std::string bigger;
  bigger.reserve(capacity);
  // Advised before the bytes land, so that their pages are huge ones too.
  preferHugePages(bigger.data(), bigger.capacity());
  bigger.append(buffer_.data(), used);
  buffer_.swap(bigger);
  cursor_ = buffer_.data() + used;
  // Leaves no room; grow and expectTotal follow it at once with a resize that sets limit_ again.
  limit_ = cursor_;
}

void OutputBuffer::expectTotal(std::size_t total) {
  if (total <= buffer_.capacity()) return;
  moveTo(total);
  grow(0);
}

void OutputBuffer::append(const char* data, std::size_t n) {
  while (n > 0) {
    std::size_t chunk = std::min(n, kStep);
    char* at = room(chunk);
    std::memcpy(at, data, chunk);
    commit(at + chunk);
    data += chunk;
    n -= chunk;
  }
}

std::string OutputBuffer::take() {
  // Cuts off the zero-filled step past the cursor.
  buffer_.resize(size());
  std::string out = std::move(buffer_);
  buffer_.clear();
  // The cursor equals the limit, so the next room() call grows first.
  cursor_ = limit_ = buffer_.data();
  return out;
}

}  // namespace qd
