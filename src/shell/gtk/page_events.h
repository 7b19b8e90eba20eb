#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "lib/event_hub.h"
#include "lib/json.h"

namespace qd {

// The script that hands one event to the page's bridge.
std::string pageEventScript(const std::string& name, const Json& payload);

// Carries back-end events to the page: emitted on any thread, run in the web view on the main
// thread. Events still queued when this goes away are dropped.
class PageEvents {
 public:
  PageEvents(EventHub& hub, WebKitWebView* view);
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;
  ~PageEvents();

  // Main thread only.
  void deliver(const std::string& name, const Json& payload);

 private:
  struct Target {
    WebKitWebView* view;
  };
  EventHub& hub_;
  std::shared_ptr<Target> target_;
  int subscription_ = 0;
};

}  // namespace qd
