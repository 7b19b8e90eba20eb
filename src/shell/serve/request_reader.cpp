/*
 * Turns a connection's bytes into ServeRequests with http_parser. The parser pauses at the end of
 * the head and again at the end of the message, so the caller can act between them. Callbacks fill
 * request_ and set state_ through stop(), and feed() reports how many bytes it used so the caller
 * keeps the rest. A caller feeds until HeadComplete, calls resume(), feeds the body until
 * Complete, then calls next().
 */
#include "shell/serve/request_reader.h"

#include <algorithm>

namespace qd {

namespace {

// Bodies of unknown length grow as they come; a stated length is reserved up to this much, so a
// request that only claims a large body takes no memory for it.
constexpr std::size_t kMaxReserve = 1024 * 1024;

RequestReader& readerOf(http_parser* parser) {
  return *static_cast<RequestReader*>(parser->data);
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

RequestReader::RequestReader(std::size_t maxBody) : maxBody_(maxBody) {
  settings_.on_message_begin = onMessageBegin;
  settings_.on_url = onUrl;
  settings_.on_header_field = onHeaderField;
  settings_.on_header_value = onHeaderValue;
  settings_.on_headers_complete = onHeadersComplete;
  settings_.on_body = onBody;
  settings_.on_message_complete = onMessageComplete;
  // next() initialises the parser and points its data at this reader, which every callback reaches
  // through readerOf().
  next();
}

void RequestReader::next() {
  http_parser_init(&parser_, HTTP_REQUEST);
  parser_.data = this;
  state_ = State::Reading;
  started_ = false;
  keepAlive_ = false;
  inValue_ = false;
  target_.clear();
  request_ = ServeRequest{};
}

void RequestReader::resume() {
  if (state_ != State::HeadComplete) return;
  state_ = State::Reading;
  http_parser_pause(&parser_, 0);
}

std::size_t RequestReader::feed(const char* data, std::size_t size) {
  // A paused or finished reader takes no bytes; they stay with the caller until resume() or
  // next().
  if (state_ != State::Reading || size == 0) return 0;
  started_ = true;
  std::size_t used = http_parser_execute(&parser_, &settings_, data, size);
  // A state set by a callback means the parser paused itself, so its error code is not read as a
  // failure.
  if (state_ != State::Reading) return used;
  switch (HTTP_PARSER_ERRNO(&parser_)) {
    case HPE_OK:
      break;
    case HPE_HEADER_OVERFLOW:
      state_ = State::HeadTooLarge;
      break;
    default:
      state_ = State::Bad;
      break;
  }
  return used;
}

void RequestReader::stop(State state) {
  state_ = state;
  http_parser_pause(&parser_, 1);
}

int RequestReader::onMessageBegin(http_parser* parser) {
  readerOf(parser).started_ = true;
  return 0;
}

int RequestReader::onUrl(http_parser* parser, const char* at, std::size_t length) {
  readerOf(parser).target_.append(at, length);
  return 0;
}

int RequestReader::onHeaderField(http_parser* parser, const char* at, std::size_t length) {
  RequestReader& self = readerOf(parser);
  auto& headers = self.request_.headers;
  // The parser may deliver a name or value in several chunks. A new pair starts only when a value
  // has arrived since the last name, so further name chunks extend the same name.
  if (self.inValue_ || headers.empty()) headers.emplace_back();
  self.inValue_ = false;
  std::string& name = headers.back().first;
  for (std::size_t i = 0; i < length; ++i) name += lower(at[i]);
  return 0;
}

int RequestReader::onHeaderValue(http_parser* parser, const char* at, std::size_t length) {
  RequestReader& self = readerOf(parser);
  self.inValue_ = true;
  self.request_.headers.back().second.append(at, length);
  return 0;
}

int RequestReader::onHeadersComplete(http_parser* parser) {
  RequestReader& self = readerOf(parser);
  ServeRequest& request = self.request_;
  // Upgrades (and CONNECT, which the parser counts as one) would leave HTTP behind.
  if (parser->upgrade) {
    self.stop(State::Bad);
    return 0;
  }
  request.method = http_method_str(static_cast<http_method>(parser->method));
  std::size_t question = self.target_.find('?');
  request.path = self.target_.substr(0, question);
  request.query = question == std::string::npos ? std::string() : self.target_.substr(question + 1);
  self.keepAlive_ = http_should_keep_alive(parser) != 0;
  // Only a stated length can be refused here; chunked bodies are measured in onBody. With maxBody
  // at 1 MiB a claim of 5 MiB stops at TooLarge, while with an 8 MiB limit a claim of 4 MiB
  // reserves only kMaxReserve.
  if ((parser->flags & F_CONTENTLENGTH) != 0) {
    if (parser->content_length > self.maxBody_) {
      self.stop(State::TooLarge);
      return 0;
    }
    request.body.reserve(std::min<std::size_t>(parser->content_length, kMaxReserve));
  }
  self.stop(State::HeadComplete);
  return 0;
}

int RequestReader::onBody(http_parser* parser, const char* at, std::size_t length) {
  RequestReader& self = readerOf(parser);
  // Written as a subtraction so it cannot overflow. The body never grows past maxBody_, so the
  // difference never wraps.
  if (length > self.maxBody_ - self.request_.body.size()) {
    self.stop(State::TooLarge);
    return 0;
  }
  self.request_.body.append(at, length);
  return 0;
}

int RequestReader::onMessageComplete(http_parser* parser) {
  readerOf(parser).stop(State::Complete);
  return 0;
}

}  // namespace qd
