/*
 * Builds SharedBytes whose view points into one shared, immutable string.
 */
#include "lib/shared_bytes.h"

#include <algorithm>
#include <utility>

namespace qd {

SharedBytes::SharedBytes(std::string text)
    : owner_(std::make_shared<const std::string>(std::move(text))), view_(*owner_) {}

SharedBytes::SharedBytes(std::shared_ptr<const std::string> text, std::size_t length)
    : owner_(std::move(text)) {
  // A null owner leaves the view empty; a length of 10 on a 4-byte string views all 4 bytes.
  if (owner_) view_ = std::string_view(*owner_).substr(0, std::min(length, owner_->size()));
}

}  // namespace qd
