#pragma once

namespace qd {

// The update status and the pending update.
class Updates {
 public:
  Updates() = default;
  Updates(const Updates&) = delete;
  Updates& operator=(const Updates&) = delete;
};

}  // namespace qd
