#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qd {

// The one error type of the back end. Its text form is exactly what the page sees when a command
// fails, so it is fixed at construction.
class AppError : public std::exception {
 public:
  enum class Kind { Database, Io, Json, NotFound, Message };

  static AppError database(std::string_view sqliteMessage);
  // The operating system's description with its error number, e.g. "No such file (os error 2)".
  static AppError io(int errnum);
  static AppError io(std::string_view description, int errnum);
  // line/column of 0 mean the reader gave no position.
  static AppError json(std::string_view readerMessage, std::size_t line = 0, std::size_t column = 0);
  // kind is "collection", "folder", "request", "item", "environment", "history entry".
  static AppError notFound(std::string_view kind, std::string_view id);
  static AppError notFound(std::string_view description);
  static AppError message(std::string text);

  Kind kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  AppError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

}  // namespace qd
