// The serve face as a whole process: SIGTERM and SIGINT close it cleanly, whatever is running.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include "postman/import_test_support.h"
#include "support/serve_process.h"
#include "support/silent_server.h"
#include "support/temp_dir.h"

namespace qd {
namespace {

// Generous: a process that hangs is what this catches, not one that is slow.
constexpr std::chrono::seconds kExitLimit{20};

std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A write first, so the database has a write-ahead log that closing must fold back.
void store(const test::ServeProcess& serve) {
  httplib::Client client("127.0.0.1", serve.port());
  client.set_read_timeout(30, 0);
  httplib::Headers headers{{"X-Quenderby-Token", serve.token()},
                           {"Origin", "http://127.0.0.1:" + std::to_string(serve.port())}};
  auto answer =
      client.Post("/ipc/kv_set", headers, R"({"key":"k","value":"v"})", "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

// Posts a command on a thread of its own; the answer may never come (the process ends first).
std::thread post(const test::ServeProcess& serve, const std::string& command, const Json& args) {
  return std::thread([port = serve.port(), token = serve.token(), command, body = dumpJson(args)] {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    httplib::Headers headers{{"X-Quenderby-Token", token},
                             {"Origin", "http://127.0.0.1:" + std::to_string(port)}};
    client.Post("/ipc/" + command, headers, body, "application/json");
  });
}

void ignoreSigint() {
  std::signal(SIGINT, SIG_IGN);
}

TEST(ServeShutdown, SignalsCloseTheDatabase) {
  struct Case {
    const char* name;
    int signal;
    void (*setup)();
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, nullptr},
      {"SIGINT", SIGINT, nullptr},
      {"SIGINT inherited as ignored", SIGINT, ignoreSigint},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    test::ServeProcess serve(QD_BINARY, dir.path(), c.setup);
    store(serve);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/quenderby.db-wal")) << c.name;
    serve.signal(c.signal);
    EXPECT_EQ(serve.waitExit(kExitLimit), 0) << c.name;
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"quenderby.db"}) << c.name;
  }
}

TEST(ServeShutdown, SignalsEndTheProcessWhileASendAndAnImportRun) {
  const int signals[] = {SIGTERM, SIGINT};
  std::string text = test::manyRequestsCollection(20000);
  for (int signal : signals) {
    test::TempDir dir;
    test::SilentServer silent;
    test::ServeProcess serve(QD_BINARY, dir.path());
    std::thread send = post(serve, "send_request", test::endlessSend(silent.url("/hang"), "hang"));
    ASSERT_TRUE(silent.waitForConnections(1)) << signal;
    std::thread import = post(serve, "import_text", {{"text", text}});

    serve.signal(signal);
    EXPECT_EQ(serve.waitExit(kExitLimit), 0) << signal;
    send.join();
    import.join();
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"quenderby.db"}) << signal;
  }
}

}  // namespace
}  // namespace qd
