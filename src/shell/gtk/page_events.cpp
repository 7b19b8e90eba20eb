/*
 * Turns back-end events from the EventHub into calls on the page's JavaScript bridge. The
 * subscription may fire on any thread: it builds the script there and queues it for the main
 * thread, holding only a weak pointer to the shared Target, so after the destructor unsubscribes
 * and nulls the view, a still-queued script has nothing to run in.
 */
#include "shell/gtk/page_events.h"

#include "shell/gtk/main_thread.h"

namespace qd {

namespace {

void run(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// The leading check makes the call do nothing while the bridge object is not defined on the page.
std::string pageEventScript(const std::string& name, const Json& payload) {
  // Both values are JSON text, which is valid JavaScript; nothing from them is spliced in raw.
  return "window.__QUENDERBY__ && window.__QUENDERBY__._emit(" + dumpJson(Json(name)) + ", " +
         dumpJson(payload) + ");";
}

PageEvents::PageEvents(EventHub& hub, WebKitWebView* view)
    : hub_(hub), target_(std::make_shared<Target>(Target{view})) {
  std::weak_ptr<Target> weak = target_;
  subscription_ = hub_.subscribe([weak](const std::string& name, const Json& payload) {
    std::string script = pageEventScript(name, payload);
    runOnMainThread([weak, script = std::move(script)] {
      auto target = weak.lock();
      if (target && target->view != nullptr) run(target->view, script);
    });
  });
}

PageEvents::~PageEvents() {
  hub_.unsubscribe(subscription_);
  target_->view = nullptr;
}

void PageEvents::deliver(const std::string& name, const Json& payload) {
  if (target_->view != nullptr) run(target_->view, pageEventScript(name, payload));
}

}  // namespace qd
