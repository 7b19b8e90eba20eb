/*
 * Checks that postmanAuthAsList turns an auth document's object-shaped parameter blocks into lists
 * of key, value and type entries, while leaving list blocks, noauth, unknown keys and non-objects
 * as they are. The table test compares compact JSON text, so the order of keys and entries counts
 * as much as their content. The second test requires the reshaping to change nothing when applied
 * again.
 */
#include <gtest/gtest.h>

#include "db/documents/postman_auth_list.h"

namespace qd {
namespace {

TEST(PostmanAuthList, ObjectBlocksBecomeListsInOrderWithTypedValues) {
  // Each case pairs a stored auth document with the exact compact text its reshaped form must dump
  // to.
  struct Case {
    const char* name;
    const char* stored;
    const char* expected;  // compact JSON
  };
  // The expected entry types follow the JSON value: strings give string, booleans give boolean,
  // integers and fractions give number, and null, arrays and objects give any.
  const Case cases[] = {
      {"every kind of value keeps its place",
       R"({"type": "oauth1", "oauth1": {"consumerKey": "ck", "addParamsToHeader": true,
           "timestamp": 1700000000, "ratio": 0.5, "realm": null, "scope": ["a", "b"],
           "extra": {"n": 1}}})",
       R"({"type":"oauth1","oauth1":[{"key":"consumerKey","value":"ck","type":"string"},)"
       R"({"key":"addParamsToHeader","value":true,"type":"boolean"},)"
       R"({"key":"timestamp","value":1700000000,"type":"number"},)"
       R"({"key":"ratio","value":0.5,"type":"number"},)"
       R"({"key":"realm","value":null,"type":"any"},)"
       R"({"key":"scope","value":["a","b"],"type":"any"},)"
       R"({"key":"extra","value":{"n":1},"type":"any"}]})"},
      {"keys around the block keep their order",
       R"({"digest": {"username": "u"}, "type": "digest"})",
       R"({"digest":[{"key":"username","value":"u","type":"string"}],"type":"digest"})"},
      {"an empty block is an empty list", R"({"type": "ntlm", "ntlm": {}})",
       R"({"type":"ntlm","ntlm":[]})"},
      {"a type Postman may add later is reshaped too",
       R"({"type": "newkind", "newkind": {"a": "1"}})",
       R"({"type":"newkind","newkind":[{"key":"a","value":"1","type":"string"}]})"},
      {"another kind's block beside the type is reshaped",
       R"({"type": "oauth2", "oauth2": [], "basic": {"username": "u"}})",
       R"({"type":"oauth2","oauth2":[],"basic":[{"key":"username","value":"u","type":"string"}]})"},
      {"list blocks are kept exactly, keys and missing types included",
       R"({"type": "hawk", "hawk": [{"value": "h", "key": "authId"}, {"key": "x"}]})",
       R"({"type":"hawk","hawk":[{"value":"h","key":"authId"},{"key":"x"}]})"},
      {"noauth and unknown keys are not parameter blocks",
       R"({"type": "noauth", "noauth": {"a": 1}, "helper": {"b": 2}})",
       R"({"type":"noauth","noauth":{"a":1},"helper":{"b":2}})"},
      {"not an object", R"("oauth2")", R"("oauth2")"},
      {"null", R"(null)", R"(null)"},
  };
  // Comparing dumped text, not Json values, makes member order part of the check, so keys around a
  // block must keep their place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dumpJson(postmanAuthAsList(Json::parse(c.stored))), c.expected);
  }
}

TEST(PostmanAuthList, ReshapingTwiceChangesNothing) {
  // Feeding the reshaped result back in must leave it unchanged, because its blocks are already
  // lists and list blocks are kept exactly.
  Json once = postmanAuthAsList(
      Json::parse(R"({"type": "awsv4", "awsv4": {"accessKey": "a", "region": "eu", "n": 2}})"));
  EXPECT_EQ(dumpJson(postmanAuthAsList(once)), dumpJson(once));
}

}  // namespace
}  // namespace qd
