#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "lib/shared_bytes.h"

namespace qd {

// The buffers the pieces of one print take turns in. A piece's buffer comes back once the last
// holder of the piece lets go of it, its memory already touched, and whoever takes a buffer
// waits while all of them are out: a print that runs far ahead of its reader holds a few pieces
// rather than its whole output, and does not pay a page fault per 4 KiB written again and again.
class PieceBuffers {
 public:
  explicit PieceBuffers(std::size_t count);

  // A returned buffer (emptied, its capacity kept), or a new one while fewer than `count` have
  // been given out; otherwise waits until one comes back.
  std::string take();
  // The bytes, shared as a piece whose buffer comes back here when the last holder lets go.
  SharedBytes share(std::string bytes);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qd
