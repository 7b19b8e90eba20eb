#pragma once

#include <cstddef>
#include <vector>

#include "http/transfer_result.h"

namespace qd {

// The protocol log of one transfer: libcurl's informational text and the header blocks in both
// directions, capped at about 128 KiB of raw text so a chatty exchange cannot grow without bound.
class ProtocolLog {
 public:
  static constexpr std::size_t kLimit = 131073;

  // One chunk from libcurl's debug callback; split into non-empty lines without trailing CR.
  void take(LogLine::Kind kind, const char* data, std::size_t size);

  bool truncated() const { return truncated_; }
  std::vector<LogLine>& lines() { return lines_; }

 private:
  std::vector<LogLine> lines_;
  std::size_t taken_ = 0;
  bool truncated_ = false;
};

}  // namespace qd
