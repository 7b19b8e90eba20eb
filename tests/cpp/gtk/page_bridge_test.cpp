// The desktop bridge and the event script, run in a bare JavaScriptCore context with a stand-in
// for fetch, so what the page sees is checked without a window.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "lib/json.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/page_events.h"

namespace qd {
namespace {

class Js {
 public:
  // Owns one JavaScriptCore context for a single test. Copying is deleted because two copies would
  // each unref the same context.
  Js() : context_(jsc_context_new()) {}
  ~Js() { g_object_unref(context_); }
  Js(const Js&) = delete;
  Js& operator=(const Js&) = delete;

  // Evaluates and returns JSON.stringify of the result; fails the test on an exception.
  std::string run(const std::string& code) {
    // A length of -1 makes JSC read the code up to its terminating zero byte.
    JSCValue* value = jsc_context_evaluate(context_, code.c_str(), -1);
    // A thrown exception is recorded as a test failure and then cleared, so later run calls on the
    // same context start without it.
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_to_string(exception) << "\nin: " << code;
      jsc_context_clear_exception(context_);
    }
    std::string result;
    if (value != nullptr) {
      // A nullptr from jsc_value_to_json is reported as the text undefined.
      char* json = jsc_value_to_json(value, 0);
      result = json != nullptr ? json : "undefined";
      g_free(json);
      g_object_unref(value);
    }
    return result;
  }

 private:
  JSCContext* context_;
};

// A page-like global with a fetch that records each call and answers from window.__answers.
constexpr const char* kFakePage = R"js(
  var window = globalThis;
  window.__calls = [];
  window.__answers = [];
  window.fetch = function (url, init) {
    window.__calls.push({ url: url, method: init.method, body: init.body,
                          type: init.headers['Content-Type'] });
    var answer = window.__answers.shift();
    return Promise.resolve({
      ok: answer.status === 200, status: answer.status,
      headers: { get: function () { return answer.type; } },
      text: function () { return Promise.resolve(answer.body); },
      arrayBuffer: function () { return Promise.resolve('bytes:' + answer.body); },
    });
  };
  true;
)js";

TEST(PageBridgeTest, InvokePostsJsonToTheCommandChannel) {
  Js js;
  js.run(kFakePage);
  js.run(kDesktopBridgeScript);
  // The bridge script should define window.__QUENDERBY__ with a fixed base URL for commands.
  EXPECT_EQ(js.run("window.__QUENDERBY__.ipcBase"), R"("qd://localhost/ipc")");
  // kFakePage's fetch consumes answers with shift, in call order. The four pushes therefore line
  // up with the four calls below: JSON success, an error status, raw bytes, and null.
  js.run(R"js(
    window.__answers.push({ status: 200, type: 'application/json', body: '{"version":"0.1.3"}' });
    window.__answers.push({ status: 400, type: 'application/json', body: '"Not found: request x"' });
    window.__answers.push({ status: 200, type: 'application/octet-stream', body: 'raw' });
    window.__answers.push({ status: 200, type: 'application/json', body: 'null' });
    window.__results = {};
    var b = window.__QUENDERBY__;
    b.invoke('app_info').then(function (v) { __results.ok = v; });
    b.invoke('get_request', { id: 'x' }).catch(function (e) { __results.err = e; });
    b.invoke('response_body', { execId: 'e' }).then(function (v) { __results.bytes = v; });
    b.pickPaths({ multiple: true }).then(function (v) { __results.picked = v; });
    true;
  )js");
  // Each command posts to the base URL plus its name, with the arguments as a JSON body, or an
  // empty object when none are given. pickPaths goes to its own __pick_paths command.
  EXPECT_EQ(
      js.run("window.__calls"),
      R"([{"url":"qd://localhost/ipc/app_info","method":"POST","body":"{}","type":"application/json"},)"
      R"({"url":"qd://localhost/ipc/get_request","method":"POST","body":"{\"id\":\"x\"}","type":"application/json"},)"
      R"({"url":"qd://localhost/ipc/response_body","method":"POST","body":"{\"execId\":\"e\"}","type":"application/json"},)"
      R"({"url":"qd://localhost/ipc/__pick_paths","method":"POST","body":"{\"multiple\":true}","type":"application/json"}])");
  // A 400 answer rejects with the parsed JSON body, an octet-stream answer resolves with what
  // arrayBuffer returned, and a JSON body is parsed, so null comes back as null.
  EXPECT_EQ(js.run("[__results.ok, __results.err, __results.bytes, __results.picked]"),
            R"([{"version":"0.1.3"},"Not found: request x","bytes:raw",null])");
}

TEST(PageBridgeTest, ThemeRequestsCarryNullForTheSystem) {
  Js js;
  js.run(kFakePage);
  js.run(kDesktopBridgeScript);
  js.run(R"js(
    window.__answers.push({ status: 200, type: 'application/json', body: 'null' });
    window.__answers.push({ status: 200, type: 'application/json', body: 'null' });
    window.__QUENDERBY__.setWindowTheme('dark');
    window.__QUENDERBY__.setWindowTheme(null);
    true;
  )js");
  // Both calls send the theme under the same key; null passes through as JSON null rather than
  // being dropped or turned into text.
  EXPECT_EQ(js.run("window.__calls.map(function (c) { return c.url + ' ' + c.body; })"),
            R"(["qd://localhost/ipc/__set_window_theme {\"theme\":\"dark\"}",)"
            R"("qd://localhost/ipc/__set_window_theme {\"theme\":null}"])");
}

TEST(PageBridgeTest, EventsReachListenersUntilTheyUnsubscribe) {
  Js js;
  js.run(kFakePage);
  js.run(kDesktopBridgeScript);
  // Three listeners are registered and the second one throws. console.error becomes a function
  // that does nothing, so the error it receives prints nothing.
  js.run(R"js(
    window.__got = [];
    var stop = window.__QUENDERBY__.listen('menu', function (id) { __got.push(['a', id]); });
    window.__QUENDERBY__.listen('menu', function () { throw new Error('one bad listener'); });
    window.__QUENDERBY__.listen('menu', function (id) { __got.push(['b', id]); });
    window.console = { error: function () {} };
    true;
  )js");
  // pageEventScript builds a script that, when run, hands the payload to the listeners of that
  // event name.
  js.run(pageEventScript("menu", Json("new_request")));
  js.run("stop(); true;");
  js.run(pageEventScript("menu", Json("save")));
  // The throwing listener does not stop the third one from running, and after stop() the first
  // listener no longer receives save.
  EXPECT_EQ(js.run("window.__got"), R"([["a","new_request"],["b","new_request"],["b","save"]])");
}

TEST(PageBridgeTest, EventScriptCarriesAnyTextIntact) {
  Js js;
  js.run(kFakePage);
  js.run(kDesktopBridgeScript);
  js.run(
      "window.__got = []; window.__QUENDERBY__.listen('file-drop', function (p) { __got.push(p); "
      "}); true;");
  Json payload = Json::object();
  payload["type"] = "drop";
  // The paths contain quotes, a closing script tag, the U+2028 line separator, a backslash and
  // Cyrillic letters. Each must survive being embedded in the generated script.
  payload["paths"] =
      Json::array({"/tmp/a \"quoted\".json", "/tmp/</script>\u2028line\\back", "/tmp/ключ"});
  js.run(pageEventScript("file-drop", payload));
  // The payload the listener receives must equal the original exactly, compared through the same
  // JSON dump.
  EXPECT_EQ(js.run("window.__got"), dumpJson(Json::array({payload})));
}

TEST(PageBridgeTest, TheBridgeCannotBeReplacedByThePage) {
  Js js;
  js.run(kFakePage);
  js.run(kDesktopBridgeScript);
  // Assigning a new object to the global should leave the bridge as it was.
  js.run("window.__QUENDERBY__ = { ipcBase: 'elsewhere' }; true;");
  EXPECT_EQ(js.run("window.__QUENDERBY__.ipcBase"), R"("qd://localhost/ipc")");
}

TEST(FileDropTest, OnlyLocalFilesBecomePaths) {
  char* uris[] = {const_cast<char*>("file:///tmp/My%20Collection.json"),
                  const_cast<char*>("https://example.invalid/x.json"),
                  const_cast<char*>("file:///tmp/%D0%BA%D0%BB%D1%8E%D1%87/dir"), nullptr};
  // Only file URIs become paths, with percent escapes decoded, including multi-byte UTF-8. The
  // https URI is dropped, and a nullptr list gives an empty result.
  EXPECT_EQ(pathsFromUris(uris),
            (std::vector<std::string>{"/tmp/My Collection.json", "/tmp/ключ/dir"}));
  EXPECT_TRUE(pathsFromUris(nullptr).empty());
}

}  // namespace
}  // namespace qd
