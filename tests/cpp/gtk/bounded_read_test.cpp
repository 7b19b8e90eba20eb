#include "shell/gtk/bounded_read.h"

#include <gtest/gtest.h>

#include <string>

namespace qd {
namespace {

// A stream of `total` bytes that tells how many are still unread.
struct CountingStream {
  GInputStream* stream;
  std::string data;

  explicit CountingStream(std::size_t total) : data(total, 'x') {
    stream =
        g_memory_input_stream_new_from_data(data.data(), static_cast<gssize>(data.size()), nullptr);
  }
  ~CountingStream() { g_object_unref(stream); }
  CountingStream(const CountingStream&) = delete;
  CountingStream& operator=(const CountingStream&) = delete;

  std::size_t left() const {
    return data.size() - static_cast<std::size_t>(g_seekable_tell(G_SEEKABLE(stream)));
  }
};

TEST(BoundedRead, TakesBodiesUpToTheLimitAndStopsPastIt) {
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool taken;
  };
  const Case cases[] = {
      {0, 10, true},          {10, 10, true},         {11, 10, false},
      {100000, 99999, false}, {100000, 100000, true},
  };
  for (const auto& c : cases) {
    CountingStream in(c.size);
    auto read = readAtMost(in.stream, c.limit);
    EXPECT_EQ(read.has_value(), c.taken) << c.size << " / " << c.limit;
    if (read) {
      EXPECT_EQ(read->size(), c.size);
    }
  }
  // Far over the limit: reading stops after the first piece past it.
  CountingStream big(8 * 1024 * 1024);
  EXPECT_FALSE(readAtMost(big.stream, 1024).has_value());
  EXPECT_GT(big.left(), 8u * 1024 * 1024 - 64 * 1024);
}

}  // namespace
}  // namespace qd
