#include "http/output_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qd {
namespace {

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// Bytes survive every way the buffer grows: in steps within its capacity, moving to a bigger
// buffer on demand, and moving early when the writer foresees the total; none of the room made
// ahead of the cursor shows in the result.
TEST(OutputBuffer, KeepsEveryByteWrittenWhileItGrows) {
  const std::string data = pattern(5 * 1024 * 1024 + 123);
  for (std::size_t expected : {std::size_t{0}, std::size_t{100}, data.size(), 2 * data.size()}) {
    OutputBuffer out(expected);
    out.append(data.data(), 1000);
    out.expectTotal(data.size() / 2);
    std::size_t written = 1000;
    for (std::size_t n = 1; written < data.size(); n = n * 3 + 1) {
      n = std::min(n, data.size() - written);
      char* at = out.room(n);
      ASSERT_GE(out.limit() - at, static_cast<std::ptrdiff_t>(n + OutputBuffer::kSlack));
      std::memset(at, '#', n + OutputBuffer::kSlack);  // the slack may be scribbled on
      std::memcpy(at, data.data() + written, n);
      out.commit(at + n);
      written += n;
      ASSERT_EQ(out.size(), written);
    }
    EXPECT_GE(out.capacity(), data.size());
    std::string result = out.take();
    ASSERT_EQ(result.size(), data.size()) << expected;
    EXPECT_TRUE(result == data) << expected;
  }

  OutputBuffer empty(0);
  EXPECT_EQ(empty.take(), "");
}

}  // namespace
}  // namespace qd
