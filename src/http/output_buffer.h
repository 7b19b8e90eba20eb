#pragma once

#include <cstddef>
#include <string>

namespace qd {

// One growing output buffer written through a raw cursor, for producing large texts (hundreds of
// megabytes) quickly. The memory is asked for once, up front, with the capacity the caller
// expects, and is touched only as it is written: the string's size runs a small step ahead of
// the cursor, so the zero-filling std::string does when it grows lands in cache just before the
// real bytes overwrite it. Large buffers prefer transparent huge pages, which make first-touch
// page faults rare.
class OutputBuffer {
 public:
  // Writers may scribble up to this many bytes past what they asked room for (a fixed-size copy
  // is cheaper than an exact one) before moving the cursor.
  static constexpr std::size_t kSlack = 64;

  explicit OutputBuffer(std::size_t expectedSize);

  // Room for n bytes plus kSlack at the cursor, which it returns.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - cursor_) < n + kSlack) [[unlikely]]
      grow(n + kSlack);
    return cursor_;
  }
  // Moves the cursor to `end`, inside the room asked for.
  void commit(char* end) { cursor_ = end; }

  // For writers that keep the cursor in a register between calls to room(): the room made so
  // far ends kSlack bytes before limit().
  char* cursor() const { return cursor_; }
  char* limit() const { return limit_; }

  void append(const char* data, std::size_t n);

  std::size_t size() const { return static_cast<std::size_t>(cursor_ - buffer_.data()); }
  std::size_t capacity() const { return buffer_.capacity(); }

  // Moves the bytes to a buffer of `total` bytes now, while there are few of them to move, when
  // the caller foresees that the whole output will not fit the present one.
  void expectTotal(std::size_t total);

  std::string take();
  // After take(): starts again, empty, in `storage` (its capacity kept) grown to the expected
  // size.
  void restart(std::string storage, std::size_t expectedSize);

 private:
  void grow(std::size_t n);
  void moveTo(std::size_t capacity);

  std::string buffer_;
  char* cursor_;
  char* limit_;
};

}  // namespace qd
