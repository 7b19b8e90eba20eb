/*
 * Reads a stored request document, giving a fully filled default request when the text does not
 * parse, or parses to something other than an object.
 */
#include "http/stored_request.h"

namespace qd {

namespace {

// Authentication starts as inherited, every credential field empty and API keys placed in a
// header.
Json defaultAuth() {
  return Json{{"type", "inherit"},   {"bearerToken", ""}, {"basicUsername", ""},
              {"basicPassword", ""}, {"apikeyKey", ""},   {"apikeyValue", ""},
              {"apikeyIn", "header"}};
}

Json defaultRequest() {
  Json body = {{"mode", "none"},
               {"raw", ""},
               {"language", "json"},
               {"urlencoded", Json::array()},
               {"formdata", Json::array()},
               {"file", nullptr},
               {"graphqlQuery", ""},
               {"graphqlVariables", ""}};
  Json settings = {{"followRedirects", nullptr},
                   {"strictSsl", nullptr},
                   {"disableBodyPruning", nullptr},
                   {"disableCookies", nullptr}};
  return Json{{"method", "GET"},
              {"url", ""},
              {"params", Json::array()},
              {"pathVariables", Json::array()},
              {"headers", Json::array()},
              {"body", body},
              {"auth", defaultAuth()},
              {"description", ""},
              {"scripts", {{"prerequest", ""}, {"test", ""}}},
              {"settings", settings},
              {"examples", 0}};
}

}  // namespace

Json readStoredRequest(std::string_view text) {
  // With exceptions off, unparsable text gives a value that is not an object, so it takes the
  // default too; a parsed object comes back as is, without missing fields filled from the default.
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  return value.is_object() ? value : defaultRequest();
}

}  // namespace qd
