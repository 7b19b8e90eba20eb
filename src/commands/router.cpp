/*
 * Turns a command name and its arguments into a Reply. It looks the command up, parses the
 * argument text, checks each declared argument's presence and type, calls the handler, and maps
 * its output or exception to a value, byte or error reply. call runs synchronously and makes
 * pieced byte replies whole. dispatch answers inline commands at once and posts the rest to the
 * worker or blocking pool, answering with an error when closing or when posting fails. shutdown
 * raises the shared stop signal, cancels HTTP work, stops updates and waits for blocking jobs.
 */
#include "commands/router.h"

#include "commands/app_state.h"
#include "lib/app_error.h"
#include "lib/invalid_argument.h"

namespace qd {

namespace {

// Phrases used in type errors, e.g. "invalid type: string, expected a non-negative integer".
const char* expectedName(ArgType type) {
  switch (type) {
    case ArgType::String: return "a string";
    case ArgType::Bool: return "a boolean";
    case ArgType::Integer: return "an integer";
    case ArgType::UnsignedInteger: return "a non-negative integer";
    case ArgType::Number: return "a number";
    case ArgType::Array: return "an array";
    case ArgType::Object: return "an object";
    case ArgType::Any: return "a value";
  }
  return "a value";
}

bool matches(ArgType type, const Json& value) {
  switch (type) {
    case ArgType::String: return value.is_string();
    case ArgType::Bool: return value.is_boolean();
    case ArgType::Integer: return value.is_number_integer();
    case ArgType::UnsignedInteger: return value.is_number_unsigned();
    case ArgType::Number: return value.is_number();
    case ArgType::Array: return value.is_array();
    case ArgType::Object: return value.is_object();
    case ArgType::Any: return true;
  }
  return false;
}

std::string argError(const std::string& command, const char* arg, const std::string& detail) {
  return InvalidArgument(arg, detail).textFor(command);
}

Reply errorReply(Json value) {
  Reply reply;
  reply.kind = Reply::Kind::Error;
  reply.value = std::move(value);
  return reply;
}

}  // namespace

// Joins the pieces into one buffer; if joining throws, the whole reply becomes an error reply.
// Does nothing when there are no pieces.
void Reply::makeWhole() {
  if (!pieces) return;
  try {
    data = pieces->whole();
  } catch (const std::exception& e) {
    *this = errorReply(std::string("Background task failed: ") + e.what());
  }
  pieces.reset();
}

SharedBytes Reply::wire() const {
  if (kind == Kind::Bytes && pieces) {
    // wire is const, so a copy is made whole and serialized instead of this reply.
    Reply whole = *this;
    whole.makeWhole();
    return whole.wire();
  }
  if (kind == Kind::Bytes) return data;
  // Value and error replies are both sent as the JSON text of value.
  return SharedBytes(dumpJson(value));
}

std::string Reply::body() const { return std::string(wire().view()); }

const char* Reply::contentType() const {
  return kind == Kind::Bytes ? "application/octet-stream" : "application/json";
}

Router::Router(AppState& state, std::vector<Command> commands, std::size_t workers,
               BlockingPool::ThreadStarter starter)
    : state_(state), workers_(workers), blocking_(std::move(starter)) {
  for (auto& command : commands) {
    // The name is copied out before the command is moved, so the key never depends on a moved-from
    // command.
    std::string name = command.name;
    commands_.emplace(std::move(name), std::move(command));
  }
}

Router::~Router() = default;

bool Router::has(std::string_view name) const { return find(name) != nullptr; }

const Command* Router::find(std::string_view name) const {
  auto it = commands_.find(std::string(name));
  return it == commands_.end() ? nullptr : &it->second;
}

Reply Router::call(std::string_view name, std::string_view argsText) {
  Reply reply = run(find(name), name, nullptr, argsText);
  // Unlike dispatch, both call forms hand back a reply whose bytes are already whole.
  reply.makeWhole();
  return reply;
}

Reply Router::call(std::string_view name, const Json& args) {
  Reply reply = run(find(name), name, &args, {});
  reply.makeWhole();
  return reply;
}

void Router::dispatch(std::string name, std::string argsText, std::function<void(Reply)> done) {
  const Command* command = find(name);
  // An unknown command counts as inline, so run answers "not found" at once.
  RunOn where = command != nullptr ? command->runOn : RunOn::Inline;
  if (where == RunOn::Inline) {
    done(run(command, name, nullptr, argsText));
    return;
  }
  // Only queued commands are refused while closing; inline ones still run.
  if (closing_) {
    done(errorReply("The application is closing"));
    return;
  }
  // One answer callback, never copied: what it holds (a WebKit request) is the face's to release.
  auto answer = std::make_shared<std::function<void(Reply)>>(std::move(done));
  std::function<void()> job;
  std::function<void()> undo;
  // Commands with an admit step are decoded here, so bad arguments are answered before anything is
  // queued. Admit may return an undo for its effect.
  if (command->admit) {
    auto decoded = decode(*command, argsText);
    if (auto* error = std::get_if<Reply>(&decoded)) {
      (*answer)(std::move(*error));
      return;
    }
    auto args = std::make_shared<const Json>(std::move(std::get<Json>(decoded)));
    try {
      // A throwing admit leaves undo empty; the job still runs.
      undo = command->admit(*args, state_);
    } catch (const std::exception&) {
      // Not admitted: the handler meets the same trouble and answers it in its own words.
    }
    // The job reuses the decoded arguments instead of parsing them again.
    job = [this, command, args, answer] { (*answer)(invoke(*command, *args)); };
  } else {
    // Without admit, parsing and checking happen on the pool thread.
    job = [this, command, name = std::move(name), argsText = std::move(argsText), answer] {
      (*answer)(run(command, name, nullptr, argsText));
    };
  }
  try {
    if (where == RunOn::Worker) {
      workers_.post(std::move(job));
    } else {
      blocking_.post(std::move(job));
    }
  } catch (const std::exception& e) {
    // Undo runs only when posting fails and admit returned one.
    if (undo) undo();
    (*answer)(errorReply(std::string("Background task failed: ") + e.what()));
  }
}

bool Router::shutdown(std::chrono::milliseconds limit) {
  // Set first, so dispatches arriving during shutdown are refused.
  closing_ = true;
  state_.stopping.raise();
  state_.http.cancelAll();
  // The download thread hears the stop from its transfer's progress check and ends promptly.
  state_.updates.stop();
  // Returns whether the blocking pool went idle within the limit.
  return blocking_.waitIdle(limit);
}

std::variant<Json, Reply> Router::decode(const Command& command, std::string_view argsText) const {
  Json args = Json::object();
  // Empty or whitespace-only text, e.g. " \n", stands for an empty object.
  if (argsText.find_first_not_of(" \t\r\n") != std::string_view::npos) {
    try {
      args = parseJson(argsText);
    } catch (const AppError& e) {
      return errorReply("invalid args for command `" + command.name + "`: " + e.text());
    }
  }
  if (auto error = check(command, args)) return std::move(*error);
  return args;
}

std::optional<Reply> Router::check(const Command& command, const Json& args) const {
  // E.g. the text "[]" is answered with "expected an object, found array".
  if (!args.is_object()) {
    return errorReply("invalid args for command `" + command.name +
                      "`: expected an object, found " + jsonTypeName(args));
  }
  for (const ArgSpec& spec : command.args) {
    auto it = args.find(spec.name);
    // Null counts as missing; an optional argument that is missing or null skips the type check.
    if (it == args.end() || it->is_null()) {
      if (spec.optional) continue;
      return errorReply(argError(command.name, spec.name,
                                 "command " + command.name + " missing required key " + spec.name));
    }
    if (!matches(spec.type, *it)) {
      return errorReply(argError(command.name, spec.name,
                                 std::string("invalid type: ") + jsonTypeName(*it) + ", expected " +
                                     expectedName(spec.type)));
    }
  }
  return std::nullopt;
}

Reply Router::run(const Command* command, std::string_view name, const Json* givenArgs,
                  std::string_view argsText) {
  if (command == nullptr) return errorReply("command " + std::string(name) + " not found");
  if (givenArgs != nullptr) {
    // Given JSON skips parsing but is still checked.
    if (auto error = check(*command, *givenArgs)) return std::move(*error);
    return invoke(*command, *givenArgs);
  }
  auto decoded = decode(*command, argsText);
  if (auto* error = std::get_if<Reply>(&decoded)) return std::move(*error);
  return invoke(*command, std::get<Json>(decoded));
}

Reply Router::invoke(const Command& command, const Json& args) {
  try {
    CommandOutput output = command.handler(args, state_);
    Reply reply;
    if (auto* bytes = std::get_if<Bytes>(&output)) {
      reply.kind = Reply::Kind::Bytes;
      reply.data = std::move(*bytes);
    } else if (auto* pieces = std::get_if<PiecedBytes>(&output)) {
      reply.kind = Reply::Kind::Bytes;
      // Pieces are kept apart here; makeWhole joins them later.
      reply.pieces = std::make_shared<const PiecedBytes>(std::move(*pieces));
    } else {
      reply.value = std::move(std::get<Json>(output));
    }
    return reply;
  } catch (const AppError& e) {
    return errorReply(e.text());
  } catch (const InvalidArgument& e) {
    return errorReply(e.textFor(command.name));
  } catch (const CommandFailure& f) {
    return errorReply(f.value);
  } catch (const std::exception& e) {
    // Unexpected: a lock it held was poisoned unless it could be recovered; the page still gets
    // an answer.
    return errorReply(std::string("command ") + command.name + " failed: " + e.what());
  } catch (...) {
    return errorReply(std::string("command ") + command.name + " failed");
  }
}

}  // namespace qd
