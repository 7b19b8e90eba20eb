#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "lib/json.h"
#include "lib/shared_bytes.h"
#include "lib/worker_pools.h"

namespace qd {

struct AppState;

enum class RunOn { Inline, Worker, Blocking };

enum class ArgType { String, Bool, Integer, UnsignedInteger, Number, Array, Object, Any };

struct ArgSpec {
  const char* name;
  ArgType type;
  bool optional = false;  // may be absent or null
};

// Byte results (response bodies) travel as-is, not as JSON, and are never copied on the way.
using Bytes = SharedBytes;

// Bytes made while they are sent (a pretty-printed body): their length is known before the
// first piece is made, so a face can announce it and send each piece as soon as it comes.
struct PiecedBytes {
  using Piece = std::function<void(SharedBytes piece)>;

  std::size_t size = 0;
  // Makes the bytes, handing them to `piece` in order; false when they could not all be made
  // (the pieces handed out are then of no use). Called at most once, on a pool thread.
  std::function<bool(const Piece& piece)> make;
  // Makes the same bytes in one buffer, for a face that takes them whole.
  std::function<SharedBytes()> whole;
};

using CommandOutput = std::variant<Json, Bytes, PiecedBytes>;

// A command that fails with a JSON value other than its error text (send_request's HttpError).
struct CommandFailure : std::exception {
  explicit CommandFailure(Json value) : value(std::move(value)) {}
  const char* what() const noexcept override { return "command failure"; }
  Json value;
};

// Handlers receive the arguments already checked against their specs.
using Handler = std::function<CommandOutput(const Json& args, AppState& state)>;

// Runs on the dispatching thread once the arguments are checked, before the job is queued, so what
// it records is in place when dispatch returns (a send's execution id, which a cancel sent right
// after must find). Returns what undoes that record when the job never runs (may be empty).
using Admit = std::function<std::function<void()>(const Json& args, AppState& state)>;

struct Command {
  std::string name;
  RunOn runOn = RunOn::Worker;
  std::vector<ArgSpec> args;
  Handler handler;
  Admit admit = nullptr;
};

// What a face sends back: 200 with JSON or bytes, or 400 with a JSON error value.
struct Reply {
  enum class Kind { Json, Bytes, Error };
  Kind kind = Kind::Json;
  Json value;        // Json and Error
  SharedBytes data;  // Bytes
  // Bytes yet to be made, in place of data, for a face that sends them while they are made.
  std::shared_ptr<const PiecedBytes> pieces;

  bool ok() const { return kind != Kind::Error; }
  // Makes bytes still to be made into data, here and now (they take a while: call it on a pool
  // thread); a failure to make them becomes an error reply.
  void makeWhole();
  // The body as it goes over the wire; a byte result is shared, not copied.
  SharedBytes wire() const;
  std::string body() const;
  const char* contentType() const;
};

class Router {
 public:
  // How long shutdown waits for blocking jobs once they have been told to stop.
  static constexpr std::chrono::milliseconds kShutdownLimit{3000};

  // starter, when given, replaces how the blocking pool starts its threads (tests make it fail).
  Router(AppState& state, std::vector<Command> commands, std::size_t workers = 4,
         BlockingPool::ThreadStarter starter = nullptr);
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;
  ~Router();

  // Runs the command on the calling thread (tests, and inline commands); byte answers come whole.
  Reply call(std::string_view name, std::string_view argsText);
  Reply call(std::string_view name, const Json& args);

  // Runs the command where its table entry says; done is called exactly once, from whichever
  // thread ran it (the caller's own for inline commands). A byte answer may come as pieces yet to
  // be made (Reply::pieces): the face makes them there, on that thread, as it sends them, or
  // calls makeWhole() before it leaves that thread.
  void dispatch(std::string name, std::string argsText, std::function<void(Reply)> done);

  bool has(std::string_view name) const;

  // Stops taking work that would run on a pool, raises the stop signal every blocking job sees
  // (sends in flight are cancelled, imports and update downloads give up), then waits up to limit
  // for running jobs. True when every blocking job has ended; a face that gets false must end the
  // process without destroying what those jobs still use. Both faces call this first on closing.
  bool shutdown(std::chrono::milliseconds limit = kShutdownLimit);

 private:
  const Command* find(std::string_view name) const;
  Reply run(const Command* command, std::string_view name, const Json* args,
            std::string_view argsText);
  // The argument object of the call, checked against the command's specs, or the error reply.
  std::variant<Json, Reply> decode(const Command& command, std::string_view argsText) const;
  std::optional<Reply> check(const Command& command, const Json& args) const;
  Reply invoke(const Command& command, const Json& args);

  AppState& state_;
  std::unordered_map<std::string, Command> commands_;
  std::atomic<bool> closing_{false};
  WorkerPool workers_;
  BlockingPool blocking_;
};

}  // namespace qd
