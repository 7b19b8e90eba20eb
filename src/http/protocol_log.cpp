/*
 * Splits each debug chunk into non-empty lines of one kind, counting raw bytes so the log stops
 * growing past its cap.
 */
#include "http/protocol_log.h"

#include <string_view>

#include "lib/utf8.h"

namespace qd {

void ProtocolLog::take(LogLine::Kind kind, const char* data, std::size_t size) {
  // Checked before adding, so the chunk crossing the cap is kept whole.
  if (taken_ >= kLimit) {
    truncated_ = true;
    return;
  }
  taken_ += size;
  std::string text = utf8Lossy(std::string_view(data, size));
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines_.push_back({kind, std::string(line)});
  }
}

}  // namespace qd
