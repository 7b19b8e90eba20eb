#include <gtest/gtest.h>

#include "support/test_app.h"

namespace qd {
namespace {

// Development and test builds have no update endpoint: the commands answer "disabled" and
// nothing touches the network.
TEST(UpdateCommandsTest, ABuildWithoutAnEndpointIsDisabled) {
  test::TestApp app;
  std::vector<Json> events;
  app.state->events.subscribe([&](const std::string& name, const Json& payload) {
    if (name == "update-status") events.push_back(payload);
  });
  const Json disabled = Json::parse(R"({"state":"disabled"})");
  EXPECT_EQ(app.ok("update_status"), disabled);
  EXPECT_EQ(app.ok("update_check"), disabled);
  EXPECT_EQ(app.ok("update_status"), disabled);
  EXPECT_EQ(app.fails("update_install"), "No update has been downloaded yet");
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace qd
