#include "shell/gtk/bridge_script.h"

namespace qd {

// The same object the serve face offers, over qd://localhost/ipc. The platform operations travel
// the same channel under names the shell answers itself.
const char* const kDesktopBridgeScript = R"js((function () {
  'use strict';
  if (window.__QUENDERBY__) return;
  var ipcBase = 'qd://localhost/ipc';
  var listeners = {};
  function post(command, args) {
    return fetch(ipcBase + '/' + encodeURIComponent(command), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args === undefined ? {} : args),
    }).then(function (res) {
      var type = res.headers.get('Content-Type') || '';
      if (type.indexOf('application/octet-stream') === 0) {
        return res.ok ? res.arrayBuffer() : res.text().then(function (t) { return Promise.reject(t); });
      }
      return res.text().then(function (text) {
        var value = text === '' ? null : JSON.parse(text);
        return res.ok ? value : Promise.reject(value);
      });
    });
  }
  var bridge = {
    ipcBase: ipcBase,
    platform: 'gtk',
    invoke: function (command, args) {
      return post(command, args || {});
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
    pickPaths: function (options) {
      return post('__pick_paths', options || {});
    },
    pickSavePath: function (options) {
      return post('__pick_save_path', options || {});
    },
    setWindowTheme: function (theme) {
      return post('__set_window_theme', { theme: theme === undefined ? null : theme });
    },
    watchClose: function (watch) {
      return post('__watch_close', { watch: !!watch });
    },
    closeWindow: function () {
      return post('__close_window', {});
    },
  };
  Object.defineProperty(window, '__QUENDERBY__', { value: bridge, writable: false });
})();
)js";

}  // namespace qd
