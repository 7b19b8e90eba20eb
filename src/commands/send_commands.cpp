#include "commands/app_state.h"
#include "commands/command_table.h"
#include "db/documents/request_data.h"
#include "http/cookie_jar.h"
#include "http/history_store.h"
#include "http/http_request.h"
#include "http/pretty_print_size.h"
#include "http/pretty_printer.h"
#include "http/transfer.h"
#include "lib/app_error.h"
#include "lib/invalid_argument.h"
#include "lib/replace_file.h"

namespace qd {

namespace {

// The `history` argument: where the send came from and the draft as the user sees it.
struct HistoryInput {
  std::optional<std::string> itemId;
  std::optional<std::string> name;
  std::string requestText;  // canonical JSON of the draft
};

std::optional<std::string> optionalText(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw InvalidArgument("history", std::string("invalid type: ") + jsonTypeName(*it) +
                                         ", expected a string for `" + key + "`");
  }
  return it->get<std::string>();
}

std::optional<HistoryInput> readHistoryInput(const Json& args) {
  auto it = args.find("history");
  if (it == args.end() || !it->is_object()) return std::nullopt;
  HistoryInput input;
  input.itemId = optionalText(*it, "itemId");
  input.name = optionalText(*it, "name");
  auto request = it->find("request");
  // The draft as a request document, written the canonical way; a draft the reader rejects is
  // recorded as the default request rather than costing the send its history row.
  try {
    input.requestText =
        (request == it->end() ? RequestData() : RequestData::fromJson(*request)).toText();
  } catch (const AppError&) {
    input.requestText = RequestData().toText();
  }
  return input;
}

// Cookie and history trouble never fails a send; these swallow it and say whether it worked.
template <class F>
auto quietly(F&& f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> recordHistory(AppState& state, const HistoryInput& input,
                                          HistoryRow row) {
  row.itemId = input.itemId;
  row.name = input.name;
  row.request = input.requestText;
  return quietly(
      [&] { return state.db.with([&](Connection& db) { return insertHistory(db, row); }); });
}

// The execution id a cancel names; "" when the request carries none.
std::string execIdOf(const Json& args) {
  const Json& request = args["request"];
  auto it = request.find("execId");
  return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The send's entry in the registry of sends in flight, removed however the send ends.
class Registration {
 public:
  Registration(HttpState& http, std::string execId)
      : http_(http), execId_(std::move(execId)), flag_(http_.begin(execId_)) {}
  ~Registration() { finish(); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  const std::atomic<bool>& flag() const { return *flag_; }

  // Once the transfer is over a cancel has nothing left to stop.
  void finish() noexcept {
    if (finished_) return;
    finished_ = true;
    try {
      http_.end(execId_, flag_);
    } catch (...) {
      // A poisoned registry keeps a stale entry; a cancel of it is then answered true in vain.
    }
  }

 private:
  HttpState& http_;
  std::string execId_;
  CancelFlag flag_;
  bool finished_ = false;
};

// Registered as soon as the send is dispatched: a cancel that follows at once must find it.
std::function<void()> admitSend(const Json& args, AppState& state) {
  std::string execId = execIdOf(args);
  CancelFlag flag = state.http.reserve(execId);
  return [&http = state.http, execId = std::move(execId), flag] { http.end(execId, flag); };
}

CommandOutput sendRequest(const Json& args, AppState& state) {
  // First of all, before the cookie jar is read under the database lock.
  Registration registration(state.http, execIdOf(args));
  HttpRequest request = parseHttpRequest(args["request"]);
  std::optional<HistoryInput> history = readHistoryInput(args);
  const std::string method = normalizeMethod(request.method);
  const std::string url = request.url;

  std::optional<std::vector<Cookie>> jar;
  if (request.options.cookies) {
    jar = quietly([&] {
            return state.db.with([](Connection& db) { return loadJar(db); });
          }).value_or(std::vector<Cookie>{});
  }

  TransferOutcome outcome;
  std::optional<std::string> workerFailure;
  try {
    outcome = performTransfer(request, jar, registration.flag());
  } catch (const std::exception& e) {
    workerFailure = e.what();
  }
  registration.finish();
  if (workerFailure) {
    // The transfer itself broke (out of memory): nothing trustworthy to store.
    throw CommandFailure(
        httpErrorToJson(HttpError{"internal", *workerFailure, std::nullopt, {}}, std::nullopt));
  }

  Json jarChanges = nullptr;
  if (outcome.jarSent && outcome.jarBack) {
    auto changes = quietly([&] {
      return state.db.with(
          [&](Connection& db) { return mergeJar(db, *outcome.jarSent, *outcome.jarBack); });
    });
    if (changes) jarChanges = jarChangesToJson(*changes);
  }

  if (auto* response = std::get_if<HttpResponse>(&outcome.result)) {
    state.http.keep(request.execId, response->body);
    Json meta = responseMetaToJson(*response, std::nullopt, jarChanges);
    if (history) {
      HistoryRow row;
      row.method = method;
      row.url = url;
      row.status = response->status;
      row.durationMs = response->timings.total;
      row.size = static_cast<std::int64_t>(response->body->size());
      row.response = dumpJson(meta);
      row.body = std::string_view(*response->body);
      if (auto id = recordHistory(state, *history, std::move(row))) meta["historyId"] = *id;
    }
    return meta;
  }

  const HttpError& error = std::get<HttpError>(outcome.result);
  std::optional<std::int64_t> historyId;
  if (history && error.kind != "cancelled") {
    HistoryRow row;
    row.method = method;
    row.url = url;
    if (error.timings) row.durationMs = error.timings->total;
    row.error = error.message;
    historyId = recordHistory(state, *history, std::move(row));
  }
  throw CommandFailure(httpErrorToJson(error, historyId));
}

// send_request answers with an HttpError object whatever goes wrong, so the page can always show
// a kind and a message.
CommandOutput sendRequestCommand(const Json& args, AppState& state) {
  try {
    return sendRequest(args, state);
  } catch (const CommandFailure&) {
    throw;
  } catch (const InvalidArgument& e) {
    throw CommandFailure(httpErrorToJson(
        HttpError{"internal", e.textFor("send_request"), std::nullopt, {}}, std::nullopt));
  } catch (const std::exception& e) {
    throw CommandFailure(
        httpErrorToJson(HttpError{"internal", e.what(), std::nullopt, {}}, std::nullopt));
  }
}

CommandOutput cancelRequestCommand(const Json& args, AppState& state) {
  return Json(state.http.cancel(args["execId"].get<std::string>()));
}

// The body of a finished send: from memory while the store still holds it, else from history.
SharedBody findBody(const Json& args, AppState& state) {
  auto execId = args.find("execId");
  if (execId != args.end() && execId->is_string()) {
    if (SharedBody body = state.http.find(execId->get<std::string>())) return body;
  }
  auto historyId = args.find("historyId");
  if (historyId == args.end() || historyId->is_null()) throw AppError::notFound("response body");
  auto id = historyId->get<std::int64_t>();
  auto stored = state.db.with([&](Connection& db) { return historyBody(db, id); });
  if (!stored) throw AppError::notFound("response body");
  return std::make_shared<const std::string>(std::move(*stored));
}

// The optional `limit`: the page decodes only the first 40 MiB of a body, so it asks for no more
// than that, and a body of hundreds of megabytes never crosses the channel whole.
std::size_t byteLimit(const Json& args) {
  auto limit = args.find("limit");
  if (limit == args.end() || limit->is_null()) return std::string::npos;
  // Beyond what a signed integer holds is simply no limit at all.
  if (limit->is_number_unsigned()) return limit->get<std::uint64_t>();
  auto value = limit->get<std::int64_t>();
  if (value < 0)
    throw AppError::message(
        "invalid args `limit` for command `response_body`: must not be negative");
  return static_cast<std::size_t>(value);
}

// Pieces of a pretty-printed body handed to the answer while the rest is printed: large enough
// for few hand-overs and huge pages, small enough that the first goes out within milliseconds.
constexpr std::size_t kPrintedPiece = 4 * 1024 * 1024;

// The whole body pretty-printed, sent while it is printed: its length is known first, from a
// pass that judges the text without printing it; a text that would come back unchanged is
// shared as it is.
CommandOutput prettyBody(SharedBody body) {
  std::optional<std::size_t> size = prettyPrintedSize(*body, prettyPrintBudget(body->size()));
  if (!size) return Bytes(std::move(body), std::string::npos);
  PiecedBytes printed;
  printed.size = *size;
  printed.make = [body](const PiecedBytes::Piece& piece) {
    return prettyPrintJsonInPieces(*body, kPrintedPiece, piece);
  };
  printed.whole = [body] { return SharedBytes(prettyPrintJson(*body)); };
  return printed;
}

CommandOutput responseBodyCommand(const Json& args, AppState& state) {
  SharedBody body = findBody(args, state);
  const std::size_t limit = byteLimit(args);
  auto pretty = args.find("pretty");
  if (pretty == args.end() || !pretty->is_boolean() || !pretty->get<bool>())
    return Bytes(std::move(body), limit);
  try {
    if (limit == std::string::npos) return prettyBody(std::move(body));
    return Bytes(prettyPrintJsonPrefix(*body, limit));
  } catch (const std::exception& e) {
    throw AppError::message(std::string("Background task failed: ") + e.what());
  }
}

CommandOutput saveResponseBodyCommand(const Json& args, AppState& state) {
  SharedBody body = findBody(args, state);
  replaceFile(args["path"].get<std::string>(), *body);
  return Json(nullptr);
}

}  // namespace

void addSendCommands(std::vector<Command>& table) {
  table.push_back({"send_request",
                   RunOn::Blocking,
                   {{"request", ArgType::Object}, {"history", ArgType::Object, true}},
                   sendRequestCommand,
                   admitSend});
  table.push_back(
      {"cancel_request", RunOn::Inline, {{"execId", ArgType::String}}, cancelRequestCommand});
  table.push_back({"response_body",
                   RunOn::Blocking,
                   {{"execId", ArgType::String, true},
                    {"historyId", ArgType::Integer, true},
                    {"pretty", ArgType::Bool, true},
                    {"limit", ArgType::Integer, true}},
                   responseBodyCommand});
  table.push_back({"save_response_body",
                   RunOn::Blocking,
                   {{"execId", ArgType::String, true},
                    {"historyId", ArgType::Integer, true},
                    {"path", ArgType::String}},
                   saveResponseBodyCommand});
}

}  // namespace qd
