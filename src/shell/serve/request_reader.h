#pragma once

#include <http_parser.h>

#include <cstddef>
#include <string>

#include "shell/serve/serve_request.h"

namespace qd {

// Reads one HTTP/1.x request at a time from the bytes of a connection, stopping once its head is
// complete (so it can be judged before its body is read) and again once the whole request is.
class RequestReader {
 public:
  enum class State {
    Reading,       // more bytes are needed
    HeadComplete,  // request() has method, target and headers; call resume() to read the body
    Complete,      // request() is whole; call next() before feeding the following request
    TooLarge,      // the body is longer than the limit (known from Content-Length, or as it came)
    HeadTooLarge,  // the request line and headers are longer than the parser takes
    Bad,           // not a request this server takes (malformed, an upgrade, CONNECT)
  };

  explicit RequestReader(std::size_t maxBody);
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  // Reads from data until the state changes or the bytes run out; returns how many were used.
  std::size_t feed(const char* data, std::size_t size);
  State state() const { return state_; }
  // Some byte of the current request has arrived.
  bool started() const { return started_; }
  // The connection may carry another request after this one's answer.
  bool keepAlive() const { return keepAlive_; }

  void resume();
  ServeRequest& request() { return request_; }
  // Starts over for the next request on the same connection.
  void next();

 private:
  static int onMessageBegin(http_parser* parser);
  static int onUrl(http_parser* parser, const char* at, std::size_t length);
  static int onHeaderField(http_parser* parser, const char* at, std::size_t length);
  static int onHeaderValue(http_parser* parser, const char* at, std::size_t length);
  static int onHeadersComplete(http_parser* parser);
  static int onBody(http_parser* parser, const char* at, std::size_t length);
  static int onMessageComplete(http_parser* parser);
  void stop(State state);

  http_parser parser_{};
  http_parser_settings settings_{};
  std::size_t maxBody_;
  State state_ = State::Reading;
  bool started_ = false;
  bool keepAlive_ = false;
  bool inValue_ = false;
  std::string target_;
  ServeRequest request_;
};

}  // namespace qd
