/*
 * Holds the JavaScript injected into a page served to a browser, kept as one C string, with a
 * test-only member joined in through string-literal concatenation. The script defines
 * window.__QUENDERBY__ as a non-writable property. Commands go out as POST /ipc/<command> with a
 * JSON or Blob body. Answers are JSON-decoded, or returned as bytes, depending on their
 * Content-Type. Events arrive over an EventSource on /events and are passed to the callbacks
 * registered with listen().
 */
#include "shell/serve/bridge_script.h"

// Builds made with the test suite tell the page so; it then honours the journeys' shorter update
// check times.
#ifdef QD_TEST_HOOKS
#define QD_BRIDGE_TEST_HOOKS "    testHooks: true,\n"
#else
// Empty in normal builds, so the object literal simply has no testHooks member. The test form ends
// in a comma and a newline because it sits between two members.
#define QD_BRIDGE_TEST_HOOKS ""
#endif

namespace qd {

// A 403 rejects with 'Forbidden' whatever its type; a failed byte answer rejects with its text; an
// empty JSON body becomes null. sendOnLeave measures the body in UTF-8 bytes and subtracts it from
// the budget only once the send has started: two 40 KiB calls return true (20 KiB left) and then
// false. _emit walks a copy of the list, so a callback that unsubscribes does not make others be
// skipped, and a callback that throws is only logged.
const char* const kServeBridgeScript = R"js((function () {
  'use strict';
  var listeners = {};
  function post(command, args, keepalive) {
    return fetch('/ipc/' + encodeURIComponent(command), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: args instanceof Blob ? args : JSON.stringify(args || {}),
      credentials: 'same-origin',
      keepalive: keepalive === true,
    });
  }
  // A browser finishes requests made as its page goes only up to 64 KiB of bodies in all.
  var leaveBudget = 60 * 1024;
  // A byte answer is handed whole, or with `stream` as the stream of its chunks as they arrive.
  function answer(res, stream) {
    var type = res.headers.get('Content-Type') || '';
    if (res.status === 403) return Promise.reject('Forbidden');
    if (type.indexOf('application/octet-stream') === 0) {
      if (!res.ok) return res.text().then(function (t) { return Promise.reject(t); });
      return stream && res.body ? res.body : res.arrayBuffer();
    }
    return res.text().then(function (text) {
      var value = text === '' ? null : JSON.parse(text);
      return res.ok ? value : Promise.reject(value);
    });
  }
  var bridge = {
    ipcBase: '/ipc',
    platform: 'serve',
    // Arguments may come as a Blob of their JSON text, sent as it is: the page writes a large
    // value into it in pieces, where one string body would hold the page while it is copied.
    blobArgs: true,
)js" QD_BRIDGE_TEST_HOOKS R"js(    invoke: function (command, args) {
      return post(command, args).then(function (res) { return answer(res, false); });
    },
    invokeStream: function (command, args) {
      return post(command, args).then(function (res) { return answer(res, true); });
    },
    // For a page that is going: sends the command and lets the browser finish it after the page
    // is gone. False when the bodies sent so far leave no room for this one (nothing is sent).
    sendOnLeave: function (command, args) {
      var body = JSON.stringify(args || {});
      var size = new Blob([body]).size;
      if (size > leaveBudget) return false;
      try {
        post(command, args, true).catch(function () {});
      } catch (e) {
        return false;
      }
      leaveBudget -= size;
      return true;
    },
    listen: function (name, callback) {
      (listeners[name] = listeners[name] || []).push(callback);
      return function () {
        listeners[name] = (listeners[name] || []).filter(function (c) { return c !== callback; });
      };
    },
    _emit: function (name, payload) {
      (listeners[name] || []).slice().forEach(function (callback) {
        try { callback(payload); } catch (e) { console.error(e); }
      });
    },
    pickPaths: function () { return Promise.resolve(null); },
    pickSavePath: function () { return Promise.resolve(null); },
    setWindowTheme: function () { return Promise.resolve(null); },
  };
  Object.defineProperty(window, '__QUENDERBY__', { value: bridge, writable: false });
  var source = new EventSource('/events');
  // Every back-end event arrives as one message {"event": name, "payload": value}.
  source.onmessage = function (message) {
    var event = JSON.parse(message.data);
    bridge._emit(event.event, event.payload);
  };
})();
)js";

}  // namespace qd
