#include "commands/router.h"

#include "lib/app_error.h"

namespace qd {

namespace {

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
  return "invalid args `" + std::string(arg) + "` for command `" + command + "`: " + detail;
}

Reply errorReply(Json value) {
  Reply reply;
  reply.kind = Reply::Kind::Error;
  reply.value = std::move(value);
  return reply;
}

}  // namespace

std::string Reply::body() const {
  if (kind == Kind::Bytes) return data;
  return dumpJson(value);
}

const char* Reply::contentType() const {
  return kind == Kind::Bytes ? "application/octet-stream" : "application/json";
}

Router::Router(AppState& state, std::vector<Command> commands, std::size_t workers)
    : state_(state), workers_(workers) {
  for (auto& command : commands) {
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
  return run(find(name), name, nullptr, argsText);
}

Reply Router::call(std::string_view name, const Json& args) {
  return run(find(name), name, &args, {});
}

void Router::dispatch(std::string name, std::string argsText, std::function<void(Reply)> done) {
  const Command* command = find(name);
  RunOn where = command != nullptr ? command->runOn : RunOn::Inline;
  auto job = [this, command, name = std::move(name), argsText = std::move(argsText),
              done = std::move(done)]() mutable { done(run(command, name, nullptr, argsText)); };
  switch (where) {
    case RunOn::Inline: job(); break;
    case RunOn::Worker: workers_.post(std::move(job)); break;
    case RunOn::Blocking: blocking_.post(std::move(job)); break;
  }
}

Reply Router::run(const Command* command, std::string_view name, const Json* givenArgs,
                  std::string_view argsText) {
  if (command == nullptr) return errorReply("command " + std::string(name) + " not found");
  Json parsed;
  if (givenArgs == nullptr) {
    if (argsText.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      parsed = Json::object();
    } else {
      try {
        parsed = parseJson(argsText);
      } catch (const AppError& e) {
        return errorReply("invalid args for command `" + command->name + "`: " + e.text());
      }
    }
    givenArgs = &parsed;
  }
  const Json& args = *givenArgs;
  if (!args.is_object()) {
    return errorReply("invalid args for command `" + command->name +
                      "`: expected an object, found " + jsonTypeName(args));
  }
  for (const ArgSpec& spec : command->args) {
    auto it = args.find(spec.name);
    if (it == args.end() || it->is_null()) {
      if (spec.optional) continue;
      return errorReply(argError(command->name, spec.name,
                                 "command " + command->name + " missing required key " + spec.name));
    }
    if (!matches(spec.type, *it)) {
      return errorReply(argError(command->name, spec.name,
                                 std::string("invalid type: ") + jsonTypeName(*it) + ", expected " +
                                     expectedName(spec.type)));
    }
  }
  try {
    CommandOutput output = command->handler(args, state_);
    Reply reply;
    if (auto* bytes = std::get_if<Bytes>(&output)) {
      reply.kind = Reply::Kind::Bytes;
      reply.data = std::move(bytes->data);
    } else {
      reply.value = std::move(std::get<Json>(output));
    }
    return reply;
  } catch (const AppError& e) {
    return errorReply(e.text());
  } catch (const CommandFailure& f) {
    return errorReply(f.value);
  } catch (const std::exception& e) {
    // Unexpected: the lock it held (if any) is poisoned by now; the page still gets an answer.
    return errorReply(std::string("command ") + command->name + " failed: " + e.what());
  } catch (...) {
    return errorReply(std::string("command ") + command->name + " failed");
  }
}

}  // namespace qd
