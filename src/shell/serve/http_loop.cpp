/*
 * Runs a single-threaded epoll server on the loopback interface. It reads HTTP/1.1 requests,
 * passes each whole one to a handler, and writes answers the handler may produce later, from any
 * thread. A connection moves from Receiving to Answering, possibly to Streaming, and then back to
 * Receiving or on to Lingering; its phase decides which epoll events it asks for and which timeout
 * applies. HttpReply only posts items to a shared, mutex-guarded Mailbox and signals an eventfd.
 * The loop drains the mailbox after each wakeup and finds each item's connection by id, so replies
 * to a closed connection are dropped.
 */
#include "shell/serve/http_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/serve/request_reader.h"

namespace qd {

namespace {

using Clock = std::chrono::steady_clock;

// After a last answer the connection stops sending but keeps reading (and dropping) what the
// client still sends for this long, so the client sees the answer rather than a reset.
constexpr std::chrono::milliseconds kLinger{2000};
// An event stream whose reader falls this far behind is dropped.
constexpr std::size_t kMaxStreamBacklog = 16 * 1024 * 1024;
// Read per turn from one connection, so a large body does not keep the others waiting.
constexpr std::size_t kReadPerTurn = 1024 * 1024;
// One recv reads at most this much. A shorter read means the socket has nothing more to give for
// now.
constexpr std::size_t kReadChunk = 64 * 1024;
// How long the listener stays unwatched after accept fails for want of descriptors or memory.
constexpr std::chrono::milliseconds kAcceptPause{100};

// Epoll user data of 0 and 1 marks the listener and the eventfd, which is why connection ids start
// at 2.
constexpr std::uint64_t kListenerId = 0;
constexpr std::uint64_t kWakeId = 1;

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// An unknown code still goes out as given, with a generic phrase: 204 becomes "HTTP/1.1 204
// Status".
const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Bytes waiting to be sent: owned, shared, or a view of memory that outlives the connection.
struct Chunk {
  // view is what flush sends, while owned and shared keep its bytes alive. For an owned chunk,
  // view is pointed at owned only after the chunk sits in the deque, because moving a short string
  // copies its bytes to a new place.
  std::string owned;
  std::string_view view;
  SharedBytes shared;
};

enum class Phase {
  Receiving,  // waiting for (the rest of) a request
  Answering,  // a request is with the handler, or its answer is being written
  Streaming,  // an answer without a length is being written as it comes
  Lingering,  // the last answer is out; what the client still sends is dropped
};

struct Connection {
  Connection(std::uint64_t id, UniqueFd fd, std::size_t maxBody)
      : id(id), fd(std::move(fd)), reader(maxBody) {}

  std::uint64_t id;
  UniqueFd fd;
  RequestReader reader;
  std::string in;  // read, not yet given to the reader
  std::deque<Chunk> out;
  std::size_t outOffset = 0;  // of out.front()
  std::size_t outBytes = 0;
  std::size_t bodyToCome = 0;  // of an answer begun, bytes not yet handed over
  Phase phase = Phase::Receiving;
  bool closeAfterAnswer = false;
  bool headOnly = false;
  Clock::time_point since;  // Receiving: idle since, or the request's first byte; Lingering: start
  Clock::time_point lastWrite;  // last progress of pending output
  std::function<void()> onClosed;
  // The last epoll mask set, so watch() skips the system call when nothing changes. 0 leaves the
  // socket registered with no events requested; epoll still reports errors and hang-ups.
  std::uint32_t watched = 0;
};

}  // namespace

// Shared by the loop and every HttpReply. Once open is false, posts are dropped without notice.
struct HttpReply::Mailbox {
  enum class Kind { Respond, Begin, Piece, Abort, Stream, Send, End };
  struct Item {
    std::uint64_t connection;
    Kind kind;
    ServeResponse response;
    std::string bytes;
    std::function<void()> onClosed;
    SharedBytes piece;
    std::size_t length = 0;
  };

  std::mutex mutex;
  std::vector<Item> items;
  bool open = true;
  int wake = -1;

  void post(Item item) {
    std::lock_guard lock(mutex);
    if (!open) return;
    items.push_back(std::move(item));
    std::uint64_t one = 1;
    // Several posts made before the loop wakes add up in the eventfd counter, and one drain
    // handles them all.
    [[maybe_unused]] ssize_t written = ::write(wake, &one, sizeof one);
  }
};

void HttpReply::respond(ServeResponse response) const {
  mailbox_->post({connection_, Mailbox::Kind::Respond, std::move(response), {}, {}, {}, 0});
}

// Sends only the head, with Content-Length set to length. Exactly that many bytes must then follow
// through piece(); a piece that would go past it closes the connection.
void HttpReply::begin(ServeResponse head, std::size_t length) const {
  mailbox_->post({connection_, Mailbox::Kind::Begin, std::move(head), {}, {}, {}, length});
}

void HttpReply::piece(SharedBytes bytes) const {
  mailbox_->post({connection_, Mailbox::Kind::Piece, {}, {}, {}, std::move(bytes), 0});
}

// Closes the connection only if it is still waiting for pieces.
void HttpReply::abort() const {
  mailbox_->post({connection_, Mailbox::Kind::Abort, {}, {}, {}, {}, 0});
}

// The head goes out without Content-Length and with Connection: close. onClosed runs when the
// connection closes, or right away if the stream cannot begin.
void HttpReply::stream(ServeResponse head, std::function<void()> onClosed) const {
  mailbox_->post(
      {connection_, Mailbox::Kind::Stream, std::move(head), {}, std::move(onClosed), {}, 0});
}

void HttpReply::send(std::string bytes) const {
  mailbox_->post({connection_, Mailbox::Kind::Send, {}, std::move(bytes), {}, {}, 0});
}

void HttpReply::end() const {
  mailbox_->post({connection_, Mailbox::Kind::End, {}, {}, {}, {}, 0});
}

struct HttpLoop::Impl {
  Impl(HttpLoopLimits limits, HeadCheck check, Handler handler)
      : limits(limits),
        check(std::move(check)),
        handler(std::move(handler)),
        epoll(::epoll_create1(EPOLL_CLOEXEC)),
        wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
        mailbox(std::make_shared<HttpReply::Mailbox>()) {
    mailbox->wake = wake.get();
  }

  // Closing the mailbox in the destructor body comes before the members are destroyed and wake is
  // closed. HttpReply copies that outlive the loop then stop writing to a closed descriptor.
  ~Impl() {
    std::lock_guard lock(mailbox->mutex);
    mailbox->open = false;
  }

  HttpLoopLimits limits;
  HeadCheck check;
  Handler handler;
  UniqueFd listener;
  UniqueFd epoll;
  UniqueFd wake;
  std::shared_ptr<HttpReply::Mailbox> mailbox;
  // Atomic because stop() may be called from another thread while run() loops.
  std::atomic<bool> stopping{false};
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
  std::uint64_t nextId = 2;
  bool accepting = false;
  // When the paused listener is to be watched again.
  Clock::time_point acceptAgainAt;

  bool run();
  void watchListener(bool on);
  void acceptAll(Clock::time_point now);
  bool makeRoom();
  Connection* find(std::uint64_t id);
  void watch(Connection& c, std::uint32_t events);
  void onEvents(Connection& c, std::uint32_t events);
  void readFrom(Connection& c);
  void process(Connection& c);
  void hand(Connection& c);
  void answerAndClose(Connection& c, ServeResponse response);
  // length: of a body that follows in pieces, in place of the response's own.
  void queue(Connection& c, ServeResponse response, bool stream,
             std::optional<std::size_t> length = std::nullopt);
  void flush(Connection& c);
  void answered(Connection& c);
  void linger(Connection& c);
  void close(std::uint64_t id);
  void drainMailbox();
  void expire(Clock::time_point now);
  int waitMs(Clock::time_point now);
};

Connection* HttpLoop::Impl::find(std::uint64_t id) {
  auto it = connections.find(id);
  return it == connections.end() ? nullptr : it->second.get();
}

void HttpLoop::Impl::watch(Connection& c, std::uint32_t events) {
  if (c.watched == events) return;
  epoll_event event{};
  event.events = events;
  event.data.u64 = c.id;
  ::epoll_ctl(epoll.get(), EPOLL_CTL_MOD, c.fd.get(), &event);
  c.watched = events;
}

void HttpLoop::Impl::watchListener(bool on) {
  if (on == accepting) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kListenerId;
  ::epoll_ctl(epoll.get(), on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listener.get(), &event);
  accepting = on;
}

// The connection that has waited longest for its request goes; connections being answered or
// streaming stay.
bool HttpLoop::Impl::makeRoom() {
  Connection* oldest = nullptr;
  for (auto& [id, c] : connections) {
    if (c->phase == Phase::Receiving && (oldest == nullptr || c->since < oldest->since)) {
      oldest = c.get();
    }
  }
  // When every connection is answering, streaming or lingering, nothing is closed. The caller then
  // drops the new socket or pauses accepting.
  if (oldest == nullptr) return false;
  close(oldest->id);
  return true;
}

void HttpLoop::Impl::acceptAll(Clock::time_point now) {
  while (true) {
    // Accepts until the queue is empty (EAGAIN), so one readiness event takes in every pending
    // connection.
    int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Running out of descriptors evicts the oldest idle connection and tries again with the
      // descriptor it freed.
      if ((errno == EMFILE || errno == ENFILE) && makeRoom()) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        // Out of descriptors or memory with nothing to let go: wait a little rather than spin.
        watchListener(false);
        acceptAgainAt = now + kAcceptPause;
      }
      return;
    }
    UniqueFd owned(fd);
    // At the limit with nothing to evict, continue destroys owned, which closes the new socket.
    if (connections.size() >= limits.maxConnections && !makeRoom()) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::uint64_t id = nextId++;
    auto c = std::make_unique<Connection>(id, std::move(owned), limits.maxBody);
    c->since = now;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = id;
    if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, fd, &event) != 0) continue;
    c->watched = EPOLLIN;
    connections.emplace(id, std::move(c));
  }
}

void HttpLoop::Impl::onEvents(Connection& c, std::uint32_t events) {
  std::uint64_t id = c.id;
  // An error or a hang-up closes the connection without reading what is left in the socket.
  if ((events & (EPOLLERR | EPOLLHUP)) != 0) {
    close(id);
    return;
  }
  if ((events & EPOLLIN) != 0) readFrom(c);
  // readFrom may have closed and freed c, so the connection is looked up again before flushing.
  Connection* still = find(id);
  if (still != nullptr && (events & EPOLLOUT) != 0) flush(*still);
}

void HttpLoop::Impl::readFrom(Connection& c) {
  // While a request is with the handler, pipelined bytes stay in the socket; its epoll mask is 0
  // anyway.
  if (c.phase == Phase::Answering) return;
  // Only a receiving connection keeps what it reads. Streaming and lingering ones read into
  // scratch and drop it.
  const bool keep = c.phase == Phase::Receiving;
  char scratch[kReadChunk];
  for (std::size_t total = 0; total < kReadPerTurn;) {
    char* to = scratch;
    if (keep) {
      // Grows in by one chunk and receives straight into its tail, then trims to the bytes
      // received: 100 bytes held plus a recv of 300 leaves 400.
      c.in.resize(c.in.size() + kReadChunk);
      to = c.in.data() + c.in.size() - kReadChunk;
    }
    ssize_t n = ::recv(c.fd.get(), to, kReadChunk, 0);
    if (keep)
      c.in.resize(c.in.size() - kReadChunk + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) < kReadChunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // A hang-up while streaming or lingering, or any error other than EINTR or EAGAIN, ends the
    // connection.
    if (n < 0 || !keep) {
      close(c.id);
      return;
    }
    // The client has stopped sending: a request that is already whole is still answered.
    const std::uint64_t id = c.id;
    // End of input while receiving: process() still answers whatever whole request is buffered.
    process(c);
    Connection* still = find(id);
    if (still == nullptr) return;
    if (still->phase == Phase::Answering) {
      still->closeAfterAnswer = true;
    } else if (still->phase == Phase::Receiving) {
      close(id);
    }
    return;
  }
  // After at most kReadPerTurn bytes the turn ends. Level-triggered epoll reports the rest on a
  // later wakeup.
  if (keep) process(c);
}

void HttpLoop::Impl::process(Connection& c) {
  std::size_t at = 0;
  while (c.phase == Phase::Receiving) {
    const bool wasStarted = c.reader.started();
    at += c.reader.feed(c.in.data() + at, c.in.size() - at);
    // since moves to the request's first byte, so requestDeadline counts from there rather than
    // from when the connection went idle.
    if (!wasStarted && c.reader.started()) c.since = Clock::now();
    switch (c.reader.state()) {
      case RequestReader::State::Reading:
        break;
      case RequestReader::State::HeadComplete:
        // The head check can refuse a request, for example with a 403, before its body is read.
        // Otherwise resume() lets the reader go on to the body.
        if (auto answer = check(c.reader.request())) {
          answerAndClose(c, std::move(*answer));
          return;
        }
        c.reader.resume();
        continue;
      case RequestReader::State::Complete:
        // Only the consumed bytes are erased. What is left belongs to a pipelined request, which
        // answered() processes next.
        c.in.erase(0, at);
        hand(c);
        return;
      case RequestReader::State::TooLarge:
        answerAndClose(c, ServeResponse::text(413, "Payload Too Large"));
        return;
      case RequestReader::State::HeadTooLarge:
        answerAndClose(c, ServeResponse::text(431, "Request Header Fields Too Large"));
        return;
      case RequestReader::State::Bad:
        answerAndClose(c, ServeResponse::text(400, "Bad Request"));
        return;
    }
    // The reader wants more bytes: keep the unconsumed rest and wait for the next read.
    break;
  }
  c.in.erase(0, at);
}

void HttpLoop::Impl::hand(Connection& c) {
  c.phase = Phase::Answering;
  c.closeAfterAnswer = !c.reader.keepAlive();
  c.headOnly = c.reader.request().method == "HEAD";
  // Events are off while the handler works. The answer arrives later through the mailbox, even
  // when the handler posts it before returning.
  watch(c, 0);
  try {
    handler(c.reader.request(), HttpReply(mailbox, c.id));
  } catch (...) {
    // A reply the handler posted before throwing is later dropped by drainMailbox's phase and
    // queue checks.
    answerAndClose(c, ServeResponse::text(500, "Internal Server Error"));
  }
}

void HttpLoop::Impl::answerAndClose(Connection& c, ServeResponse response) {
  c.phase = Phase::Answering;
  c.closeAfterAnswer = true;
  // The error body is written even for HEAD. The connection closes afterwards, so those bytes
  // cannot be read as the next answer.
  c.headOnly = false;
  queue(c, std::move(response), false);
  flush(c);
}

void HttpLoop::Impl::queue(Connection& c, ServeResponse response, bool stream,
                           std::optional<std::size_t> length) {
  // With length given, this chunk has no body. Otherwise staticBody, then sharedBody, then body is
  // used, whichever comes first non-empty.
  const std::string_view body = length                         ? std::string_view()
                                : !response.staticBody.empty() ? response.staticBody
                                : !response.sharedBody.empty() ? response.sharedBody.view()
                                                               : std::string_view(response.body);
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // HEAD still gets the full length: a 1200-byte body yields "Content-Length: 1200" with no body
  // following.
  if (!stream) head += "Content-Length: " + std::to_string(length.value_or(body.size())) + "\r\n";
  // A streamed answer has no length, so closing the connection is what marks its end.
  if (stream || c.closeAfterAnswer) head += "Connection: close\r\n";
  head += "\r\n";
  c.outBytes += head.size();
  c.out.push_back({std::move(head), {}, {}});
  c.out.back().view = c.out.back().owned;
  // Even a HEAD answer waits for its pieces (and drops them): the next request's answer must not
  // meet them.
  if (length) c.bodyToCome = *length;
  if (c.headOnly || body.empty()) return;
  c.outBytes += body.size();
  if (!response.staticBody.empty()) {
    // A static body is sent straight from its own memory, with no copy.
    c.out.push_back({{}, response.staticBody, {}});
  } else if (!response.sharedBody.empty()) {
    c.out.push_back({{}, body, std::move(response.sharedBody)});
  } else {
    c.out.push_back({std::move(response.body), {}, {}});
    c.out.back().view = c.out.back().owned;
  }
}

void HttpLoop::Impl::flush(Connection& c) {
  if (c.out.empty()) c.lastWrite = Clock::now();
  while (!c.out.empty()) {
    iovec parts[16];
    int count = 0;
    // At most 16 buffers per sendmsg; only the first starts at outOffset.
    for (auto it = c.out.begin(); it != c.out.end() && count < 16; ++it, ++count) {
      std::size_t skip = count == 0 ? c.outOffset : 0;
      parts[count].iov_base = const_cast<char*>(it->view.data() + skip);
      parts[count].iov_len = it->view.size() - skip;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<std::size_t>(count);
    // MSG_NOSIGNAL makes a peer hang-up return EPIPE instead of raising SIGPIPE.
    ssize_t n = ::sendmsg(c.fd.get(), &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A streaming connection also watches input, so a client that goes away is noticed while
        // output waits.
        watch(c, c.phase == Phase::Streaming ? EPOLLOUT | EPOLLIN : EPOLLOUT);
        return;
      }
      close(c.id);
      return;
    }
    c.lastWrite = Clock::now();
    auto left = static_cast<std::size_t>(n);
    c.outBytes -= left;
    // Drops what was sent. With chunks of 100 and 50 bytes, outOffset 20 and n=100: the 80 left of
    // the first are popped, and the second starts at offset 20.
    while (left > 0) {
      std::size_t rest = c.out.front().view.size() - c.outOffset;
      if (left < rest) {
        c.outOffset += left;
        break;
      }
      left -= rest;
      c.out.pop_front();
      c.outOffset = 0;
    }
  }
  if (c.phase == Phase::Answering) {
    // An answer whose body is still coming waits for it, hearing only of a hang-up meanwhile.
    if (c.bodyToCome == 0) {
      answered(c);
    } else {
      watch(c, 0);
    }
  } else if (c.phase == Phase::Streaming) {
    // A drained stream waits on input only; readFrom discards that input and notices a hang-up.
    watch(c, EPOLLIN);
  }
}

// The answer is out: the connection takes the next request, or ends.
void HttpLoop::Impl::answered(Connection& c) {
  if (c.closeAfterAnswer) {
    linger(c);
    return;
  }
  c.reader.next();
  c.phase = Phase::Receiving;
  c.since = Clock::now();
  watch(c, EPOLLIN);
  // Bytes already buffered for a pipelined request are handled now, because no epoll event will
  // announce them again.
  if (!c.in.empty()) process(c);
}

void HttpLoop::Impl::linger(Connection& c) {
  ::shutdown(c.fd.get(), SHUT_WR);
  c.phase = Phase::Lingering;
  c.since = Clock::now();
  // Lingering reads go to scratch, so the buffer's memory is released.
  c.in.clear();
  c.in.shrink_to_fit();
  watch(c, EPOLLIN);
}

void HttpLoop::Impl::close(std::uint64_t id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  // The connection leaves the map before onClosed runs, so a callback that reaches back into the
  // loop no longer finds it. The descriptor closes when c goes out of scope, after the callback.
  std::unique_ptr<Connection> c = std::move(it->second);
  connections.erase(it);
  if (c->onClosed) c->onClosed();
}

void HttpLoop::Impl::drainMailbox() {
  std::uint64_t count = 0;
  // Resets the eventfd counter. With the counter at zero the non-blocking read just fails, and the
  // drain goes on.
  [[maybe_unused]] ssize_t got = ::read(wake.get(), &count, sizeof count);
  std::vector<HttpReply::Mailbox::Item> items;
  {
    std::lock_guard lock(mailbox->mutex);
    // Swapping under the lock lets other threads post while these items are applied. Anything
    // posted meanwhile waits for the next wakeup.
    items.swap(mailbox->items);
  }
  using Kind = HttpReply::Mailbox::Kind;
  for (auto& item : items) {
    Connection* c = find(item.connection);
    if (c == nullptr) {
      // Gone before its stream began: whoever waits for the end hears of it now.
      if (item.kind == Kind::Stream && item.onClosed) item.onClosed();
      continue;
    }
    switch (item.kind) {
      case Kind::Respond:
        // Accepted only while answering, with nothing queued and no body pending, so a second
        // respond() for the same request is dropped.
        if (c->phase != Phase::Answering || !c->out.empty() || c->bodyToCome != 0) break;
        queue(*c, std::move(item.response), false);
        flush(*c);
        break;
      case Kind::Begin:
        if (c->phase != Phase::Answering || !c->out.empty() || c->bodyToCome != 0) break;
        queue(*c, std::move(item.response), false, item.length);
        flush(*c);
        break;
      case Kind::Piece:
        // With length 10, pieces of 6 and then 6 bytes close the connection on the second one.
        // Empty pieces are ignored.
        if (c->phase != Phase::Answering || c->bodyToCome == 0 || item.piece.empty()) break;
        if (item.piece.size() > c->bodyToCome) {
          close(c->id);
          break;
        }
        c->bodyToCome -= item.piece.size();
        // For HEAD, pieces are counted down but not sent.
        if (!c->headOnly) {
          c->outBytes += item.piece.size();
          c->out.push_back({{}, item.piece.view(), std::move(item.piece)});
        }
        flush(*c);
        break;
      case Kind::Abort:
        if (c->bodyToCome != 0) close(c->id);
        break;
      case Kind::Stream:
        if (c->phase != Phase::Answering || !c->out.empty()) {
          // A stream that cannot start calls onClosed at once, so whoever waits for its end is not
          // left hanging.
          if (item.onClosed) item.onClosed();
          break;
        }
        c->phase = Phase::Streaming;
        c->onClosed = std::move(item.onClosed);
        c->headOnly = false;
        queue(*c, std::move(item.response), true);
        flush(*c);
        break;
      case Kind::Send:
        if (c->phase != Phase::Streaming) break;
        // A reader whose unsent bytes would pass 16 MiB is closed, and its onClosed runs.
        if (c->outBytes + item.bytes.size() > kMaxStreamBacklog) {
          close(c->id);
          break;
        }
        c->outBytes += item.bytes.size();
        c->out.push_back({std::move(item.bytes), {}, {}});
        c->out.back().view = c->out.back().owned;
        flush(*c);
        break;
      case Kind::End:
        if (c->phase != Phase::Streaming) break;
        // Back to Answering with bodyToCome at 0, so flush() lingers once the queued bytes are
        // out.
        c->phase = Phase::Answering;
        c->closeAfterAnswer = true;
        flush(*c);
        break;
    }
  }
}

void HttpLoop::Impl::expire(Clock::time_point now) {
  std::vector<std::uint64_t> late;
  for (auto& [id, c] : connections) {
    bool over = false;
    switch (c->phase) {
      case Phase::Receiving:
        over =
            now - c->since >= (c->reader.started() ? limits.requestDeadline : limits.idleTimeout);
        break;
      case Phase::Answering:
      case Phase::Streaming:
        // Only pending output times out here. A slow handler that has queued nothing is never
        // expired.
        over = !c->out.empty() && now - c->lastWrite >= limits.writeTimeout;
        break;
      case Phase::Lingering:
        over = now - c->since >= kLinger;
        break;
    }
    if (over) late.push_back(id);
  }
  // Ids are collected first because close() erases entries from the map being iterated.
  for (std::uint64_t id : late) close(id);
}

int HttpLoop::Impl::waitMs(Clock::time_point now) {
  Clock::time_point next = now + std::chrono::seconds(60);
  // While accepting is paused, the wait also ends when the listener is due back.
  if (!accepting) next = std::min(next, acceptAgainAt);
  for (auto& [id, c] : connections) {
    switch (c->phase) {
      case Phase::Receiving:
        next = std::min(
            next, c->since + (c->reader.started() ? limits.requestDeadline : limits.idleTimeout));
        break;
      case Phase::Answering:
      case Phase::Streaming:
        if (!c->out.empty()) next = std::min(next, c->lastWrite + limits.writeTimeout);
        break;
      case Phase::Lingering:
        next = std::min(next, c->since + kLinger);
        break;
    }
  }
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  // Rounding up avoids waking just before a deadline. A deadline already past gives 0, a poll that
  // does not block.
  return static_cast<int>(std::clamp<long long>(ms, 0, 60000));
}

bool HttpLoop::Impl::run() {
  // A stop() made before run() makes it return true at once.
  if (stopping) return true;
  // Fails when bind() has not succeeded, or the epoll or eventfd descriptor could not be created.
  if (listener.get() < 0 || epoll.get() < 0 || wake.get() < 0) return false;
  bool broke = false;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kWakeId;
  ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, wake.get(), &event);
  watchListener(true);
  epoll_event events[64];
  while (!stopping) {
    int n = ::epoll_wait(epoll.get(), events, 64, waitMs(Clock::now()));
    // EINTR leaves n at -1, so the loop below handles no events and the deadlines are still
    // checked.
    if (n < 0 && errno != EINTR) {
      broke = true;
      break;
    }
    const auto now = Clock::now();
    for (int i = 0; i < n; ++i) {
      const std::uint64_t id = events[i].data.u64;
      if (id == kListenerId) {
        acceptAll(now);
      } else if (id != kWakeId) {
        // An earlier event in the same batch may have closed this connection.
        if (Connection* c = find(id)) onEvents(*c, events[i].events);
      }
    }
    // The mailbox is drained on every turn, whether or not the wake descriptor fired.
    drainMailbox();
    expire(Clock::now());
    if (!accepting && Clock::now() >= acceptAgainAt) watchListener(true);
  }
  {
    // The mailbox closes before the connections do, so replies posted from onClosed callbacks are
    // dropped.
    std::lock_guard lock(mailbox->mutex);
    mailbox->open = false;
    mailbox->items.clear();
  }
  while (!connections.empty()) close(connections.begin()->first);
  watchListener(false);
  // False only when epoll_wait failed with something other than EINTR.
  return !broke;
}

HttpLoop::HttpLoop(HttpLoopLimits limits, HeadCheck check, Handler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(check), std::move(handler))) {}

HttpLoop::~HttpLoop() = default;

int HttpLoop::bind(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return -1;
  int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // Only the loopback address is bound, so other hosts cannot connect.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  if (::listen(fd.get(), SOMAXCONN) != 0) return -1;
  socklen_t length = sizeof address;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  impl_->listener = std::move(fd);
  // The port actually bound is returned, so passing 0 lets the kernel choose a free one.
  return ntohs(address.sin_port);
}

bool HttpLoop::run() {
  return impl_->run();
}

void HttpLoop::stop() {
  impl_->stopping = true;
  std::uint64_t one = 1;
  // The eventfd write wakes epoll_wait, and the loop then sees stopping is set.
  [[maybe_unused]] ssize_t written = ::write(impl_->wake.get(), &one, sizeof one);
}

}  // namespace qd
