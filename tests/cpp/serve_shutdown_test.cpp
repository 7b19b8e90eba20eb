// The serve face as a whole process: SIGTERM and SIGINT close it cleanly.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "support/serve_process.h"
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

}  // namespace
}  // namespace qd
