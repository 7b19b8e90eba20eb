// The Router's shutdown: every blocking job hears the stop and the wait for them ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <system_error>
#include <thread>

#include "commands/command_table.h"
#include "postman/import_test_support.h"
#include "support/silent_server.h"
#include "support/test_app.h"

namespace qd {
namespace {

std::future<Reply> dispatch(Router& router, const std::string& name, const Json& args) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto future = promise->get_future();
  router.dispatch(name, dumpJson(args),
                  [promise](Reply reply) { promise->set_value(std::move(reply)); });
  return future;
}

TEST(Shutdown, StopsASendInFlightAndALargeImportAndRefusesLaterWork) {
  test::TestApp app;
  test::SilentServer silent;
  auto send = dispatch(*app.router, "send_request", test::endlessSend(silent.url("/hang"), "hang"));
  ASSERT_TRUE(silent.waitForConnections(1));
  auto import =
      dispatch(*app.router, "import_text", {{"text", test::manyRequestsCollection(20000)}});

  EXPECT_TRUE(app.router->shutdown());
  Reply cancelled = send.get();
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.value["kind"], "cancelled");
  Reply stopped = import.get();
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.value, "The import was stopped");
  EXPECT_EQ(test::countRows(app, "SELECT COUNT(*) FROM collections"), 0);

  EXPECT_EQ(
      dispatch(*app.router, "send_request", test::endlessSend(silent.url(), "late")).get().value,
      "The application is closing");
  EXPECT_EQ(dispatch(*app.router, "kv_get", {{"key", "k"}}).get().value,
            "The application is closing");
  // Quick commands still answer on the caller's thread.
  EXPECT_EQ(dispatch(*app.router, "cancel_request", {{"execId", "hang"}}).get().value, false);
}

TEST(Shutdown, ThreadCreationFailureFailsTheCommandAndShutdownStillEnds) {
  test::TestApp app;
  std::atomic<bool> failing{true};
  Router router(*app.state, commandTable(), 2, [&](std::function<void()> job) {
    if (failing) throw std::system_error(EAGAIN, std::generic_category(), "no thread");
    std::thread(std::move(job)).detach();
  });
  test::SilentServer silent;

  Reply failed =
      dispatch(router, "send_request", test::endlessSend(silent.url(), "never-ran")).get();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.value, "Background task failed: no thread: Resource temporarily unavailable");
  // Its execution id was registered on dispatch and is gone again.
  EXPECT_EQ(app.ok("cancel_request", {{"execId", "never-ran"}}), false);

  failing = false;
  Reply imported = dispatch(router, "import_text", {{"text", "[]"}}).get();
  EXPECT_TRUE(imported.ok()) << dumpJson(imported.value);
  // A leaked count would keep this (and the destructor after it) waiting for ever.
  EXPECT_TRUE(router.shutdown(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace qd
