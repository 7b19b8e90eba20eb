#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qd {

// Bytes whose one owner is shared by whoever holds them: a command's byte result reaches the
// face's answer (a socket's queue, a WebKit stream) without being copied, and an answer that is
// the start of a stored body points into that body. Copies share; the bytes never change.
class SharedBytes {
 public:
  SharedBytes() = default;
  // Takes the text over (moved, not copied).
  explicit SharedBytes(std::string text);
  // The first `length` bytes of text, or all of it when it is shorter.
  SharedBytes(std::shared_ptr<const std::string> text, std::size_t length);

  std::string_view view() const { return view_; }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }

 private:
  std::shared_ptr<const std::string> owner_;
  std::string_view view_;
};

}  // namespace qd
