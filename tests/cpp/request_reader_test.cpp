/*
 * Tests RequestReader, an incremental HTTP request parser with a body size limit. feed takes bytes
 * and returns how many it used. The reader pauses in HeadComplete so the head can be judged,
 * continues after resume, and ends in Complete or in one of the refusal states. After a Complete
 * request, next prepares it for a pipelined request that follows in the same bytes, and readAll
 * drives this loop for the tests.
 */
#include "shell/serve/request_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace qd {
namespace {

using State = RequestReader::State;

// Feeds text in pieces of `step` bytes, resuming after each head, until the state is final.
State readAll(RequestReader& reader, const std::string& text, std::size_t step,
              std::size_t* used = nullptr) {
  // Counts the bytes the reader has used, which can be fewer than were offered when a request ends
  // early.
  std::size_t at = 0;
  while (true) {
    // n is zero when all bytes are used but a head has just completed. This lets the reader finish
    // a request with no body after resume.
    std::size_t n = std::min(step, text.size() - at);
    at += reader.feed(text.data() + at, n);
    // Each head pauses the reader; resuming at once lets these tests read straight through to the
    // body.
    if (reader.state() == State::HeadComplete) {
      reader.resume();
      continue;
    }
    // Stops on any other state, or when input runs out while the reader is still reading.
    if (reader.state() != State::Reading || at == text.size()) break;
  }
  if (used != nullptr) *used = at;
  return reader.state();
}

TEST(RequestReader, ReadsARequestWhateverPiecesItArrivesIn) {
  const std::string text =
      "POST /ipc/kv_set?token=a%20b&x=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n"
      "X-Quenderby-TOKEN: t\r\nContent-Length: 11\r\n\r\n{\"key\":\"k\"}";
  // Steps of 1, 2 and 7 bytes split the request line, the headers and the body at varied points;
  // the full size feeds everything in one piece.
  for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}, text.size()}) {
    SCOPED_TRACE(step);
    RequestReader reader(1024);
    ASSERT_EQ(readAll(reader, text, step), State::Complete);
    const ServeRequest& req = reader.request();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/ipc/kv_set");
    // Query values come back percent-decoded, and a missing key reads as empty.
    EXPECT_EQ(req.queryValue("token"), "a b");
    EXPECT_EQ(req.queryValue("x"), "1");
    EXPECT_EQ(req.queryValue("missing"), "");
    // Header names are matched regardless of case.
    EXPECT_EQ(req.header("host"), "127.0.0.1:9");
    EXPECT_EQ(req.header("x-quenderby-token"), "t");
    EXPECT_EQ(req.body, "{\"key\":\"k\"}");
    // An HTTP/1.1 request with no Connection: close keeps the connection open.
    EXPECT_TRUE(reader.keepAlive());
  }
}

TEST(RequestReader, StopsAtTheHeadSoItCanBeJudgedBeforeTheBody) {
  RequestReader reader(1024);
  const std::string text = "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello";
  // The whole request is offered, but feed stops after the head. So used covers only the head, and
  // the body is still empty.
  std::size_t used = reader.feed(text.data(), text.size());
  ASSERT_EQ(reader.state(), State::HeadComplete);
  EXPECT_EQ(reader.request().header("host"), "h");
  EXPECT_EQ(reader.request().body, "");
  reader.resume();
  used += reader.feed(text.data() + used, text.size() - used);
  EXPECT_EQ(reader.state(), State::Complete);
  EXPECT_EQ(used, text.size());
  EXPECT_EQ(reader.request().body, "hello");
}

TEST(RequestReader, PipelinedRequestsAreReadOneAtATime) {
  const std::string first = "GET /a HTTP/1.1\r\nHost: h\r\n\r\n";
  const std::string second = "GET /b HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
  const std::string text = first + second;
  RequestReader reader(1024);
  std::size_t used = 0;
  // Both requests are offered together, yet the reader stops at the end of the first; used marks
  // where the second begins.
  ASSERT_EQ(readAll(reader, text, text.size(), &used), State::Complete);
  EXPECT_EQ(used, first.size());
  EXPECT_EQ(reader.request().path, "/a");
  // Clears the finished request so the remaining bytes are read as a new one.
  reader.next();
  std::size_t more = 0;
  ASSERT_EQ(readAll(reader, text.substr(used), text.size(), &more), State::Complete);
  EXPECT_EQ(more, second.size());
  EXPECT_EQ(reader.request().path, "/b");
  // The second request's Connection: close turns keep-alive off.
  EXPECT_FALSE(reader.keepAlive());
}

TEST(RequestReader, RefusesWhatItShouldNotRead) {
  struct Case {
    const char* name;
    std::string text;
    State state;
  };
  // With a body limit of 100, a stated length of 101 is refused from the head alone, while exactly
  // 100 is accepted. Two 64-byte chunks total 128, which passes the limit on the second chunk. A
  // 200 KiB header is refused for the head's own size, apart from the body limit.
  const Case cases[] = {
      {"stated body over the limit", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 101\r\n\r\n",
       State::TooLarge},
      {"stated body at the limit",
       "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x'),
       State::Complete},
      {"chunked body growing past the limit",
       "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n" +
           std::string(64, 'x') + "\r\n40\r\n" + std::string(64, 'x') + "\r\n0\r\n\r\n",
       State::TooLarge},
      {"chunked body within it",
       "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       State::Complete},
      {"head larger than the parser takes",
       "GET / HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(200 * 1024, 'a') + "\r\n\r\n",
       State::HeadTooLarge},
      {"not HTTP", "hello there\r\n\r\n", State::Bad},
      {"an upgrade",
       "GET / HTTP/1.1\r\nHost: h\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n",
       State::Bad},
      {"CONNECT", "CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n\r\n",
       State::Bad},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh reader with a 100-byte body limit, fed up to 4096 bytes at a time.
    RequestReader reader(100);
    EXPECT_EQ(readAll(reader, c.text, 4096), c.state) << c.name;
  }
}

}  // namespace
}  // namespace qd
