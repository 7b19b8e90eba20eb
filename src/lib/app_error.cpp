/*
 * Builds each kind of AppError with its final page text, adding a fixed prefix or suffix for each
 * kind.
 */
#include "lib/app_error.h"

#include <cstring>

namespace qd {

AppError AppError::database(std::string_view sqliteMessage) {
  return AppError(Kind::Database, "Database error: " + std::string(sqliteMessage));
}

AppError AppError::io(int errnum) { return io(std::strerror(errnum), errnum); }

AppError AppError::io(std::string_view description, int errnum) {
  return AppError(Kind::Io,
                  std::string(description) + " (os error " + std::to_string(errnum) + ")");
}

AppError AppError::json(std::string_view readerMessage, std::size_t line, std::size_t column) {
  std::string text = "Invalid JSON: " + std::string(readerMessage);
  // A line of zero means no position, so the text ends after the reader's message.
  if (line > 0) {
    text += " at line " + std::to_string(line) + " column " + std::to_string(column);
  }
  return AppError(Kind::Json, std::move(text));
}

AppError AppError::notFound(std::string_view kind, std::string_view id) {
  // E.g. notFound("request", "42") gives "Not found: request 42".
  return notFound(std::string(kind) + " " + std::string(id));
}

AppError AppError::notFound(std::string_view description) {
  return AppError(Kind::NotFound, "Not found: " + std::string(description));
}

// Unlike the other factories, this adds no prefix: the text is shown as given.
AppError AppError::message(std::string text) { return AppError(Kind::Message, std::move(text)); }

}  // namespace qd
