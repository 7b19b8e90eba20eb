/*
 * Checks the message text of each AppError kind, and that failed JSON parses become Json-kind
 * errors that carry a line and column. A last test checks that dumped JSON keeps keys in insertion
 * order and replaces invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "lib/app_error.h"
#include "lib/json.h"

namespace qd {
namespace {

TEST(AppError, TextForms) {
  struct Case {
    AppError error;
    AppError::Kind kind;
    std::string text;
  };
  // Each row pairs a factory call with its kind and exact text. notFound with no id gives no
  // trailing id, as with "response body".
  const Case cases[] = {
      {AppError::database("no such table: x"), AppError::Kind::Database,
       "Database error: no such table: x"},
      {AppError::io(ENOENT), AppError::Kind::Io, "No such file or directory (os error 2)"},
      {AppError::json("expected value"), AppError::Kind::Json, "Invalid JSON: expected value"},
      {AppError::json("expected value", 3, 7), AppError::Kind::Json,
       "Invalid JSON: expected value at line 3 column 7"},
      {AppError::notFound("request", "abc"), AppError::Kind::NotFound, "Not found: request abc"},
      {AppError::notFound("history entry", "42"), AppError::Kind::NotFound,
       "Not found: history entry 42"},
      {AppError::notFound("response body"), AppError::Kind::NotFound, "Not found: response body"},
      {AppError::message("Database lock is poisoned"), AppError::Kind::Message,
       "Database lock is poisoned"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind) << c.text;
    EXPECT_EQ(c.error.text(), c.text);
    EXPECT_STREQ(c.error.what(), c.text.c_str());
  }
}

TEST(AppError, ParseFailuresCarryLineAndColumn) {
  struct Case {
    std::string input;
    std::string suffix;
  };
  const Case cases[] = {
      {"{\"a\": tru}", " at line 1 column 10"},
      {"{\n  \"a\": 1,\n  \"b\": x\n}", " at line 3 column 8"},
      {"", " at line 1 column 1"},
  };
  for (const auto& c : cases) {
    try {
      parseJson(c.input);
      ADD_FAILURE() << "parsed: " << c.input;
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Json);
      EXPECT_EQ(e.text().rfind("Invalid JSON: ", 0), 0u) << e.text();
      EXPECT_TRUE(e.text().ends_with(c.suffix)) << e.text();
      // The parser library's own exception tag must not appear in the message text.
      EXPECT_EQ(e.text().find("[json.exception"), std::string::npos) << e.text();
    }
  }
}

TEST(Json, KeepsInsertionOrderAndReplacesInvalidUtf8) {
  Json value = parseJson(R"({"z":1,"a":2,"m":3})");
  EXPECT_EQ(dumpJson(value), R"({"z":1,"a":2,"m":3})");
  // The literal is split after \xBD so the escape cannot swallow the following "b" as a hex digit.
  // The lone 0xff byte comes out as the three UTF-8 bytes of the replacement character.
  EXPECT_EQ(dumpJson(Json(std::string("a\xff") + "b")), "\"a\xEF\xBF\xBD" "b\"");
}

}  // namespace
}  // namespace qd
