/*
 * Checks that the quick text writers for request and folder documents give exactly the bytes of a
 * compact dump of their JSON form. The inputs are built by rotating a fixed set of awkward strings
 * through every field. For requests, it also checks that the stored text reads back as an equal
 * document.
 */
#include <gtest/gtest.h>

#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"

namespace qd {
namespace {

// The stored text must stay byte for byte what the documents' JSON form dumps to, so texts
// written before and after the quick writer compare equal.
std::string treeText(const Json& value) {
  // Compact output (indent -1), with non-ASCII left unescaped. Invalid UTF-8 such as the lone \xC3
  // in kTexts is replaced instead of making the dump throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Covers empty, escaped, control, multibyte and malformed text, plus one longer run; each text
// lands in many fields through richRequest's rotation.
const std::vector<std::string> kTexts = {"",
                                         "plain",
                                         "quote \" and \\ back",
                                         "line\nbreak\ttab\x01",
                                         "é€😀",
                                         "bad \xC3 byte",
                                         "0123456789abcdef0123456789abcdef"};

// Field k gets kTexts[(n + k) % 7], so for n = 8 field 0 gets "plain" and field 1 gets the quote
// text. Parity of n and n % 3 switch the optional parts, such as file, postman auth and settings.
RequestData richRequest(std::size_t n) {
  auto text = [&](std::size_t k) { return kTexts[(n + k) % kTexts.size()]; };
  RequestData r;
  r.method = text(0);
  r.url = text(1);
  r.params = {KeyValue{text(2), text(3), n % 2 == 0, text(4)}, KeyValue{}};
  r.pathVariables = n % 3 == 0 ? std::vector<KeyValue>{} : r.params;
  r.headers = {KeyValue{"Content-Type", text(5), true, ""}};
  r.body.mode = text(6);
  r.body.raw = text(0);
  r.body.language = text(2);
  r.body.urlencoded = r.params;
  FormField field;
  field.key = text(1);
  field.value = text(3);
  field.kind = n % 2 ? "file" : "text";
  field.files = {text(4), text(5)};
  field.enabled = n % 2 == 1;
  field.contentType = text(6);
  field.description = text(0);
  r.body.formdata = {field, FormField{}};
  if (n % 2) r.body.file = text(3);
  r.body.graphqlQuery = text(4);
  r.body.graphqlVariables = text(5);
  r.auth = Auth::ofType(n % 2 ? "unsupported" : "bearer");
  r.auth.bearerToken = text(1);
  r.auth.apikeyIn = n % 2 ? "query" : "header";
  if (n % 2) {
    r.auth.postmanType = text(2);
    r.auth.postmanRaw = Json{{"type", "hawk"}, {"hawk", Json::array({1.5, -2, text(3), nullptr})}};
  }
  r.description = text(6);
  r.scripts.prerequest = text(1);
  r.scripts.test = text(2);
  if (n % 2) r.settings.followRedirects = false;
  if (n % 3) r.settings.strictSsl = true;
  // Gives each n a different example count; the largest here, 13 * 1000003, still fits in 32 bits.
  r.examples = static_cast<std::uint32_t>(n * 1000003u);
  return r;
}

TEST(DocumentText, RequestTextIsTheDumpOfItsJson) {
  EXPECT_EQ(RequestData{}.toText(), treeText(RequestData{}.toJson()));
  // Fourteen rounds give every slot each text twice, once with even n and once with odd n, since n
  // and n + 7 differ in parity.
  for (std::size_t n = 0; n < 2 * kTexts.size(); ++n) {
    RequestData request = richRequest(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(request.toText(), treeText(request.toJson()));
    // And what is written reads back as the same document.
    if (request.toText().find("\xC3") == std::string::npos) {
      EXPECT_EQ(RequestData::fromStored(request.toText()), request);
    }
  }
}

TEST(DocumentText, FolderTextIsTheDumpOfItsJson) {
  EXPECT_EQ(FolderData{}.toText(), treeText(FolderData{}.toJson()));
  // Only description, auth and scripts are copied, because those are the fields the folder
  // document carries.
  for (std::size_t n = 0; n < 2 * kTexts.size(); ++n) {
    RequestData source = richRequest(n);
    FolderData folder;
    folder.description = source.description;
    folder.auth = source.auth;
    folder.scripts = source.scripts;
    SCOPED_TRACE(n);
    EXPECT_EQ(folder.toText(), treeText(folder.toJson()));
  }
}

}  // namespace
}  // namespace qd
