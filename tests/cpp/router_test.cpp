/*
 * Exercises the command router over a test app's state, with a table of four probe commands: an
 * echo with typed arguments, a blocking command returning bytes, an inline command that throws a
 * JSON failure, and a worker command that reports its thread. `call` returns a Reply directly.
 * `dispatch` answers through a callback, which the tests turn into a promise so that each test
 * blocks on exactly one reply before checking it. Checks cover ok-ness, the JSON value, the raw
 * body and the content type.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/router.h"
#include "support/test_app.h"

namespace qd {
namespace {

// A router over a real back end with a few probe commands added to the real table.
struct RouterFixture : ::testing::Test {
  test::TestApp app;
  std::unique_ptr<Router> router;

  void SetUp() override {
    std::vector<Command> table;
    // `echo` returns its parsed args unchanged, so a good reply's value is the input object. The
    // trailing `true` on `tags` lets it be absent or null, as OptionalArgumentsMayBeAbsentOrNull
    // shows, while `name` and `count` are required.
    table.push_back({"echo",
                     RunOn::Worker,
                     {{"name", ArgType::String}, {"count", ArgType::UnsignedInteger},
                      {"tags", ArgType::Array, true}},
                     [](const Json& args, AppState&) -> CommandOutput { return args; }});
    // Returns Bytes rather than Json, so the reply carries the two raw bytes with an octet-stream
    // content type instead of a JSON document.
    table.push_back({"bytes", RunOn::Blocking, {},
                     [](const Json&, AppState&) -> CommandOutput { return Bytes{"\x01\x02"}; }});
    // Throws a CommandFailure that carries a JSON object, so the failed reply's body is that
    // object serialised, not a message string.
    table.push_back({"object_failure", RunOn::Inline, {}, [](const Json&, AppState&) -> CommandOutput {
                       throw CommandFailure(Json{{"kind", "connect"}});
                     }});
    // Reports the id of whichever thread ran it. Because it is declared RunOn::Worker, dispatch is
    // expected to run it on a thread other than the caller's.
    table.push_back({"thread_id", RunOn::Worker, {}, [](const Json&, AppState&) -> CommandOutput {
                       std::ostringstream id;
                       id << std::this_thread::get_id();
                       return id.str();
                     }});
    router = std::make_unique<Router>(*app.state, std::move(table));
  }
};

TEST_F(RouterFixture, ArgumentErrorsNameTheArgumentAndCommand) {
  struct Case {
    const char* args;
    std::vector<std::string> mentions;
  };
  // Every listed substring must appear in the error. A null `name` reads as missing, the same as
  // an absent one. A bare array or truncated JSON is reported against the command alone, because
  // no single argument is at fault.
  const Case cases[] = {
      {R"({"count":1})", {"`name`", "`echo`", "missing required key name"}},
      {R"({"name":null,"count":1})", {"`name`", "missing required key name"}},
      {R"({"name":5,"count":1})", {"`name`", "`echo`", "invalid type: integer, expected a string"}},
      {R"({"name":"a","count":-1})", {"`count`", "expected a non-negative integer"}},
      {R"({"name":"a","count":1.5})", {"`count`", "invalid type: number"}},
      {R"({"name":"a","count":1,"tags":"x"})", {"`tags`", "expected an array"}},
      {R"([1,2])", {"`echo`", "expected an object"}},
      {R"({"name":)", {"`echo`", "Invalid JSON"}},
  };
  for (const auto& c : cases) {
    // The arguments go in as raw text, so parsing and type checking both happen inside the router.
    Reply reply = router->call("echo", std::string_view(c.args));
    ASSERT_FALSE(reply.ok()) << c.args;
    // Argument errors come back as a JSON string, which is what lets each mention be searched for
    // with find.
    ASSERT_TRUE(reply.value.is_string()) << c.args;
    for (const auto& mention : c.mentions) {
      EXPECT_NE(reply.value.get<std::string>().find(mention), std::string::npos)
          << c.args << " -> " << reply.value;
    }
  }
}

// Each argument position, with the deep value followed by further members or last; the router
// refuses them all and goes on answering.
TEST_F(RouterFixture, DeeplyNestedArgumentsAreRefusedWhereverTheyStand) {
  // 100000 open brackets and 100000 closing ones, far past the 512-level limit that the expected
  // message names.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string bodies[] = {
      R"({"name":)" + deep + R"(,"count":1})",
      R"({"name":"a","count":)" + deep + R"(,"tags":[]})",
      R"({"name":"a","count":1,"tags":)" + deep + "}",
      R"({"extra":)" + deep + R"(,"name":"a","count":1})",
  };
  for (const auto& body : bodies) {
    std::promise<Reply> answered;
    // The callback may run on another thread. Capturing the promise by reference holds only
    // because get() below waits before `answered` goes out of scope.
    router->dispatch("echo", body, [&](Reply reply) { answered.set_value(std::move(reply)); });
    Reply reply = answered.get_future().get();
    ASSERT_FALSE(reply.ok());
    EXPECT_NE(reply.value.get<std::string>().find(
                  "invalid args for command `echo`: Invalid JSON: nesting deeper than 512 levels"),
              std::string::npos)
        << reply.value;
  }
  // A well-formed call after the four refusals shows the router still answers.
  Reply after = router->call("echo", std::string_view(R"({"name":"a","count":1})"));
  EXPECT_TRUE(after.ok()) << after.value;
}

TEST_F(RouterFixture, OptionalArgumentsMayBeAbsentOrNull) {
  // Covers the three forms of the optional `tags`: absent, null, and an actual array.
  for (const char* args : {R"({"name":"a","count":2})", R"({"name":"a","count":2,"tags":null})",
                           R"({"name":"a","count":2,"tags":["x"]})"}) {
    Reply reply = router->call("echo", std::string_view(args));
    EXPECT_TRUE(reply.ok()) << args << " -> " << reply.value;
    EXPECT_EQ(reply.value["name"], "a");
  }
}

TEST_F(RouterFixture, UnknownCommandIsNamed) {
  Reply reply = router->call("no_such_thing", std::string_view("{}"));
  ASSERT_FALSE(reply.ok());
  // Even the not-found failure is a JSON string with the JSON content type.
  EXPECT_EQ(reply.value, "command no_such_thing not found");
  EXPECT_EQ(reply.contentType(), std::string("application/json"));
}

TEST_F(RouterFixture, BytesAndObjectFailuresKeepTheirShape) {
  Reply bytes = router->call("bytes", std::string_view(""));
  ASSERT_TRUE(bytes.ok());
  // body() gives the raw bytes untouched, not a JSON encoding of them.
  EXPECT_EQ(bytes.body(), "\x01\x02");
  EXPECT_EQ(bytes.contentType(), std::string("application/octet-stream"));

  Reply failure = router->call("object_failure", std::string_view("{}"));
  ASSERT_FALSE(failure.ok());
  // The thrown object comes back as compact JSON, with no message text wrapped around it.
  EXPECT_EQ(failure.body(), R"({"kind":"connect"})");
}

TEST_F(RouterFixture, DispatchRunsPooledCommandsOffTheCallingThread) {
  std::promise<Reply> done;
  // The callback fulfils the promise, and get() blocks until the worker has answered.
  router->dispatch("thread_id", "{}", [&](Reply reply) { done.set_value(std::move(reply)); });
  Reply reply = done.get_future().get();
  ASSERT_TRUE(reply.ok());
  std::ostringstream self;
  self << std::this_thread::get_id();
  // Thread ids are compared through their printed form, since that is all the command returns.
  EXPECT_NE(reply.value.get<std::string>(), self.str());

  std::promise<Reply> unknown;
  // An unknown command sent through dispatch must still invoke the callback with a failure;
  // otherwise get() would wait forever.
  router->dispatch("nope", "{}", [&](Reply reply) { unknown.set_value(std::move(reply)); });
  EXPECT_FALSE(unknown.get_future().get().ok());
}

}  // namespace
}  // namespace qd
