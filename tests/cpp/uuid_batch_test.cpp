#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "lib/random.h"

namespace qd {
namespace {

TEST(UuidBatch, GivesDistinctVersionFourIdsAcrossRefills) {
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  UuidBatch batch;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {  // past three refills of 64
    std::string id = batch.next();
    EXPECT_TRUE(std::regex_match(id, v4)) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_TRUE(std::regex_match(newUuid(), v4));
  // Two batches never hand out the same ids.
  UuidBatch other;
  EXPECT_EQ(seen.count(other.next()), 0u);
}

}  // namespace
}  // namespace qd
