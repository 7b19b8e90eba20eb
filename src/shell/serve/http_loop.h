#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/serve/serve_request.h"

namespace qd {

struct HttpLoopLimits {
  // Longest request body taken; a longer one is answered 413 without being read.
  std::size_t maxBody = 1024 * 1024;
  // From a request's first byte until it has arrived whole, head and body: a client that trickles
  // its bytes is cut off here however steadily it sends.
  std::chrono::milliseconds requestDeadline{30000};
  // A connection with no request under way is closed after this long.
  std::chrono::milliseconds idleTimeout{60000};
  // An answer whose reader takes none of it for this long is dropped with its connection.
  std::chrono::milliseconds writeTimeout{60000};
  // Past this many connections the one that has waited longest for its request makes room.
  std::size_t maxConnections = 256;
};

// Answers one request; copies may travel to other threads. Exactly one of respond(), begin() or
// stream() should be called; calls after the connection has gone, or the loop has ended, do
// nothing.
class HttpReply {
 public:
  void respond(ServeResponse response) const;
  // Sends the head with a length of `length` bytes (its body is ignored), then the body as
  // piece() brings it; the answer is complete once `length` bytes have come. More than that, or
  // abort(), drops the connection: the client sees the answer cut short, never a wrong one.
  void begin(ServeResponse head, std::size_t length) const;
  void piece(SharedBytes bytes) const;
  void abort() const;
  // Sends the head (no length: the body runs until the connection ends), then each send()
  // as it comes; onClosed runs on the loop's thread when the connection ends, for whatever
  // reason, after which send() does nothing.
  void stream(ServeResponse head, std::function<void()> onClosed) const;
  void send(std::string bytes) const;
  void end() const;

  struct Mailbox;
  HttpReply(std::shared_ptr<Mailbox> mailbox, std::uint64_t connection)
      : mailbox_(std::move(mailbox)), connection_(connection) {}

 private:
  std::shared_ptr<Mailbox> mailbox_;
  std::uint64_t connection_;
};

// An HTTP/1.1 server on 127.0.0.1 whose one thread waits on every connection at once, so a
// connection that is slow to send its request holds no thread, and no request may take longer
// than its deadline to arrive. Requests are handed over whole; answers come back through
// HttpReply from any thread.
class HttpLoop {
 public:
  // Judges a request from its head alone, before its body is read: an answer given here is sent
  // at once and the connection closed, so its body is never read.
  using HeadCheck = std::function<std::optional<ServeResponse>(const ServeRequest&)>;
  // Called on the loop's thread with a whole request; must not block.
  using Handler = std::function<void(ServeRequest&, HttpReply)>;

  HttpLoop(HttpLoopLimits limits, HeadCheck check, Handler handler);
  ~HttpLoop();
  HttpLoop(const HttpLoop&) = delete;
  HttpLoop& operator=(const HttpLoop&) = delete;

  // Binds 127.0.0.1:port (0 picks a free one) and returns the port, or -1.
  int bind(int port);
  // Serves until stop(); returns at once when stop() came first. False when it could not serve
  // (not bound, or waiting for events failed).
  bool run();
  // From any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd
