#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qd {

// A value inside a command's argument that the argument's reader refuses. The reader knows the
// argument and the fault; the command is named where the error becomes text (the Router), so
// every such message of the command channel reads the same.
class InvalidArgument : public std::exception {
 public:
  InvalidArgument(std::string argument, std::string detail)
      : argument_(std::move(argument)), detail_(std::move(detail)) {}

  const char* what() const noexcept override { return detail_.c_str(); }
  // "invalid args `ARG` for command `COMMAND`: DETAIL"
  std::string textFor(std::string_view command) const {
    return "invalid args `" + argument_ + "` for command `" + std::string(command) +
           "`: " + detail_;
  }

 private:
  std::string argument_;
  std::string detail_;
};

}  // namespace qd
