/*
 * Table-driven checks of the facts drawn from an HTTP response: what kind of body it is, its
 * charset, its HTTP version and reason text, the error kind for a libcurl code, and how the
 * protocol log splits and caps what it is fed. Each test runs a list of cases through one function
 * and compares the string it returns. The protocol log test alone keeps state across calls, so its
 * order of `take` calls matters.
 */
#include <gtest/gtest.h>

#include "http/body_kind.h"
#include "http/error_kind.h"
#include "http/protocol_log.h"
#include "http/status_line.h"

namespace qd {
namespace {

// An empty body is "empty" even under a JSON type. A named media type wins over the body's
// contents; only an empty type or application/octet-stream sends the body to sniffing.
TEST(BodyKind, MediaTypeDecidesBeforeSniffing) {
  struct Case {
    const char* contentType;
    std::string body;
    const char* kind;
  };
  // Media types are matched case-insensitively and with surrounding spaces and parameters ignored.
  // Suffixes such as +json and +xml count, and xhtml+xml counts as html rather than xml.
  const Case cases[] = {
      {"application/json", "", "empty"},
      {"APPLICATION/JSON; Charset=\"UTF-8\"", "x", "json"},
      {"application/problem+json", "x", "json"},
      {"image/svg+xml", "<svg/>", "xml"},
      {" Image/PNG ", "\x89PNG", "image"},
      {"text/html; charset=utf-8", "x", "html"},
      {"application/xhtml+xml", "x", "html"},
      {"application/atom+xml", "x", "xml"},
      {"text/plain", "{}", "text"},
      {"text/csv", "a,b", "text"},
      {"application/javascript", "x", "text"},
      {"application/x-www-form-urlencoded", "a=b", "text"},
      {"application/vnd.ms-csv", "a", "text"},
      // Sniffed: no useful media type.
      {"application/octet-stream", "  \n{\"a\":1}", "json"},
      {"", "[1,2]", "json"},
      {"application/octet-stream", std::string("ab\0cd", 5), "binary"},
      {"", "\xff\xfe\xfd", "binary"},
      {"", "  <!DOCTYPE HTML><p>", "html"},
      {"", "<HTML><body>", "html"},
      {"", "<?xml version=\"1.0\"?><a/>", "xml"},
      {"", "plain words", "text"},
      {"", " \t\r\n\f", "text"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bodyKindOf(c.contentType, c.body), c.kind) << c.contentType << " / " << c.body;
  }
}

TEST(BodyKind, SniffingLooksAtTheFirst4096BytesOnly) {
  // A two-byte character cut by the 4096-byte window is still text.
  std::string cut = std::string(4095, 'a') + "\xc3\xa9" + "tail";
  // The two-byte character starts at index 4095, inside the window, and ends at 4096, outside it.
  // Text is expected, so a character cut at the edge is not counted as invalid.
  EXPECT_EQ(bodyKindOf("", cut), "text");
  // Invalid bytes beyond the window are not looked at.
  EXPECT_EQ(bodyKindOf("", std::string(4096, 'a') + "\xff"), "text");
  // Invalid bytes well inside the window are.
  EXPECT_EQ(bodyKindOf("", std::string(100, 'a') + "\xff" + std::string(5000, 'a')), "binary");
  // The html check reads 256 bytes only.
  EXPECT_EQ(bodyKindOf("", "<" + std::string(300, ' ') + "<html>"), "xml");
}

TEST(Charset, ParameterIsUnquotedAndLowerCased) {
  struct Case {
    const char* contentType;
    std::optional<std::string> charset;
  };
  // The value is trimmed and quotes are removed. An empty value gives an empty string, not
  // nullopt, and the parameter name must match whole.
  const Case cases[] = {
      {"application/json; charset=\"UTF-8\"", "utf-8"},
      {"text/html;CHARSET= ISO-8859-1 ", "iso-8859-1"},
      {"text/plain; format=flowed; charset=windows-1251", "windows-1251"},
      {"text/plain; charset=", ""},
      {"text/plain; charset=\"\"", ""},
      {"text/plain", std::nullopt},
      {"", std::nullopt},
      {"charset=utf-8", std::nullopt},  // the media type itself is not a parameter
      {"text/plain; xcharset=utf-8", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(charsetOf(c.contentType), c.charset) << c.contentType;
}

TEST(StatusLine, VersionAndReason) {
  EXPECT_EQ(httpVersionOf("HTTP/1.1 200 OK"), "1.1");
  EXPECT_EQ(httpVersionOf("HTTP/2 200"), "2");
  EXPECT_EQ(httpVersionOf(""), "");
  // The reason comes from the line with trailing spaces trimmed. When the line has none, the table
  // for the code is used instead.
  EXPECT_EQ(statusTextOf("HTTP/1.1 200 Fine Thanks ", 200), "Fine Thanks");
  EXPECT_EQ(statusTextOf("HTTP/2 200 ", 200), "OK");
  EXPECT_EQ(statusTextOf("HTTP/2 200", 200), "OK");
  // 299 has no table entry, so a missing reason yields an empty string.
  EXPECT_EQ(statusTextOf("HTTP/1.1 299 ", 299), "");
  EXPECT_EQ(statusTextOf("HTTP/1.1 404   ", 404), "Not Found");
}

// Codes absent from the table give an empty string, including defined ones such as 102 and 407.
TEST(StatusLine, ReasonTable) {
  struct Case {
    long code;
    const char* text;
  };
  const Case cases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {203, "Non-Authoritative Information"},
      {207, "Multi-Status"},
      {308, "Permanent Redirect"},
      {413, "Content Too Large"},
      {418, "I'm a teapot"},
      {422, "Unprocessable Content"},
      {425, "Too Early"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {505, "HTTP Version Not Supported"},
      // No entry.
      {102, ""},
      {103, ""},
      {300, ""},
      {305, ""},
      {407, ""},
      {417, ""},
      {421, ""},
      {424, ""},
      {506, ""},
      {511, ""},
      {0, ""},
      {999, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(reasonPhrase(c.code), c.text) << c.code;
}

// The limit flag changes only CURLE_WRITE_ERROR: true gives too_large and false gives network.
TEST(ErrorKind, LibcurlCodesMapToKinds) {
  struct Case {
    CURLcode code;
    bool limit;
    const char* kind;
  };
  const Case cases[] = {
      {CURLE_UNSUPPORTED_PROTOCOL, false, "url"},
      {CURLE_URL_MALFORMAT, false, "url"},
      {CURLE_READ_ERROR, false, "file"},
      {CURLE_FILE_COULDNT_READ_FILE, false, "file"},
      {CURLE_COULDNT_RESOLVE_PROXY, false, "dns"},
      {CURLE_COULDNT_RESOLVE_HOST, false, "dns"},
      {CURLE_COULDNT_CONNECT, false, "connect"},
      {CURLE_SSL_CONNECT_ERROR, false, "tls"},
      {CURLE_SSL_CERTPROBLEM, false, "tls"},
      {CURLE_PEER_FAILED_VERIFICATION, false, "tls"},
      {CURLE_SSL_CACERT_BADFILE, false, "tls"},
      {CURLE_OPERATION_TIMEDOUT, false, "timeout"},
      {CURLE_TOO_MANY_REDIRECTS, false, "redirects"},
      {CURLE_WRITE_ERROR, true, "too_large"},
      {CURLE_WRITE_ERROR, false, "network"},
      {CURLE_ABORTED_BY_CALLBACK, false, "cancelled"},
      {CURLE_RECV_ERROR, false, "network"},
      {CURLE_GOT_NOTHING, false, "network"},
      {CURLE_HTTP2, false, "network"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorKindOf(c.code, c.limit), c.kind) << c.code;
}

TEST(ProtocolLog, ChunksAreSplitIntoLinesUntilTheCap) {
  ProtocolLog log;
  std::string chunk = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  // CRLF line ends are stripped. The empty line made by the final blank CRLF is not kept, so two
  // lines remain.
  log.take(LogLine::Kind::Out, chunk.data(), chunk.size());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "GET / HTTP/1.1");
  EXPECT_EQ(log.lines()[1].text, "Host: x");
  // The invalid byte 0xff is replaced by U+FFFD, encoded as EF BF BD.
  std::string bad = "bad \xff byte\n";
  log.take(LogLine::Kind::Info, bad.data(), bad.size());
  EXPECT_EQ(log.lines()[2].text, "bad \xef\xbf\xbd byte");

  // Fill up to one byte short of the cap: the next chunk is still taken whole.
  ProtocolLog capped;
  // A chunk with no newline still becomes one line, so 131072 x's and "tail" make two lines.
  std::string big(131072, 'x');
  capped.take(LogLine::Kind::In, big.data(), big.size());
  capped.take(LogLine::Kind::In, "tail", 4);
  EXPECT_FALSE(capped.truncated());
  EXPECT_EQ(capped.lines().size(), 2u);
  // Once the cap is passed, a whole chunk is dropped, no line is added and truncated() turns true.
  capped.take(LogLine::Kind::In, "dropped", 7);
  EXPECT_TRUE(capped.truncated());
  EXPECT_EQ(capped.lines().size(), 2u);
}

}  // namespace
}  // namespace qd
