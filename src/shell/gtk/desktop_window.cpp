#include "shell/gtk/desktop_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "commands/command_table.h"
#include "commands/startup.h"
#include "lib/data_dir.h"
#include "lib/version.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/file_dialogs.h"
#include "shell/gtk/window_theme.h"

namespace qd {

namespace {

constexpr const char* kStartUri = "qd://localhost/";
// How long a close waits for the page to write its tabs and settings. A write takes
// milliseconds; the limit is for a page that is stuck.
constexpr guint kCloseWaitMs = 3000;

bool isWebLink(const char* uri) {
  return uri != nullptr && (g_ascii_strncasecmp(uri, "http://", 7) == 0 ||
                            g_ascii_strncasecmp(uri, "https://", 8) == 0);
}

Reply jsonReply(Json value) {
  Reply reply;
  reply.kind = Reply::Kind::Json;
  reply.value = std::move(value);
  return reply;
}

// The web view keeps its own storage (the page's theme key) beside the database, so a separate
// QUENDERBY_DATA_DIR also gives a separate web view profile.
std::string webViewDataDir() {
  std::string dir = resolveDataDir().value_or("");
  char* absolute = g_canonicalize_filename(dir.c_str(), nullptr);
  std::string result = std::string(absolute) + "/webkit";
  g_free(absolute);
  return result;
}

std::string webViewCacheDir() {
  char* path = g_build_filename(g_get_user_cache_dir(), kAppIdentifier, "webkit", nullptr);
  std::string result = path;
  g_free(path);
  return result;
}

bool isNavigationMenuAction(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return true;
    default:
      return false;
  }
}

}  // namespace

DesktopWindow::DesktopWindow(DesktopOptions options) : options_(options) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref(window_);  // kept past destruction so handlers can be disconnected safely
  gtk_window_set_title(window_, kAppName);
  GdkGeometry hints{};
  hints.min_width = kMinWindowWidth;
  hints.min_height = kMinWindowHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), nullptr);

  box_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(box_));
  menu_ = std::make_unique<NativeMenu>(
      window_, box_,
      MenuActions{[this](const std::string& id) { onMenuItem(id); },
                  [this](StandardItem which) { onStandardItem(which); }});
  stateKeeper_ = std::make_unique<WindowStateKeeper>(window_, windowStatePath());
}

DesktopWindow::~DesktopWindow() {
  // First of all: sends, imports and update downloads still running are told to stop.
  if (router_ && !router_->shutdown()) {
    // What is still running uses the state below; ending now is the only safe way out. Every
    // committed transaction is in the database already.
    std::cerr << "Background work did not stop in time; exiting without it." << std::endl;
    std::_Exit(1);
  }
  drop_.reset();
  closing_.reset();
  events_.reset();
  stateKeeper_.reset();
  if (!closed_) gtk_widget_destroy(GTK_WIDGET(window_));
  if (view_ != nullptr) g_object_unref(view_);
  g_object_unref(window_);
  // Commands still running finish before the state they use goes away.
  router_.reset();
  if (context_ != nullptr) g_object_unref(context_);
  scheme_.reset();
  state_.reset();
  menu_.reset();
}

void DesktopWindow::start() {
  // Steps in order: data directory, database, language, menu, shared state. Nothing answers
  // the page before this returns, since the page is only created below.
  state_ = startApp([this](const MenuBar& bar) { menu_->install(bar); });
  router_ = std::make_unique<Router>(*state_, commandTable());
  scheme_ = std::make_unique<SchemeHandler>(*router_, platformCalls());
  createWebView();
  stateKeeper_->restore();
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void DesktopWindow::createWebView() {
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", webViewDataDir().c_str(),
                                      "base-cache-directory", webViewCacheDir().c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The page comes from memory, so WebKit's memory and page caches would only hold copies.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  scheme_->registerOn(context_);
  if (options_.testing) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }

  // The page is forms, lists and a code editor: software rendering draws it at full speed and
  // saves the GL context and its buffers in both processes.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", options_.testing ? TRUE : FALSE,
      "javascript-can-open-windows-automatically", FALSE, "enable-webgl", FALSE, "enable-webaudio",
      FALSE, "enable-media-stream", FALSE, "enable-page-cache", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "hardware-acceleration-policy",
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* bridge =
      webkit_user_script_new(kDesktopBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings, "user-content-manager",
      content, "is-controlled-by-automation", options_.testing ? TRUE : FALSE, nullptr));
  g_object_ref_sink(view_);
  g_object_unref(settings);
  g_object_unref(content);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
  if (options_.reportFirstPaint) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  }
  gtk_box_pack_start(box_, GTK_WIDGET(view_), TRUE, TRUE, 0);

  events_ = std::make_unique<PageEvents>(state_->events, view_);
  drop_ = std::make_unique<FileDropRelay>(
      GTK_WIDGET(view_), [this](const std::string& type, const std::vector<std::string>& paths) {
        Json payload = Json::object();
        payload["type"] = type;
        payload["paths"] = paths;
        events_->deliver("file-drop", payload);
      });
  closing_ = std::make_unique<CloseHandshake>(window_, view_, *events_, kCloseWaitMs);
  webkit_web_view_load_uri(view_, kStartUri);
}

void DesktopWindow::requestClose() {
  if (closed_ || !closing_) {
    if (gtk_main_level() > 0) gtk_main_quit();
    return;
  }
  closing_->requestClose();
}

// The page binds the menu's keys itself and knows when they apply (not while one of its dialogs
// is open, for instance), so a key goes to the web view first and only a key the page leaves
// alone reaches the menu's accelerators. WebKit answers keys asynchronously: it takes every key
// at once, and one the page did not handle comes back through the window a second time, when
// the view lets it pass. GTK's own order is the reverse (accelerators first).
gboolean DesktopWindow::onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  if (gtk_window_activate_key(window, event)) return TRUE;
  // Never back to the default handler: it would hand the key to the web view a second time.
  gtk_bindings_activate_event(G_OBJECT(window), event);
  return TRUE;
}

void DesktopWindow::onMenuItem(const std::string& id) {
  if (id == kCloseWindowId) {
    gtk_window_close(window_);
    return;
  }
  if (state_) state_->events.emit("menu", Json(id));
}

void DesktopWindow::onStandardItem(StandardItem which) {
  auto edit = [this](const char* command) {
    if (view_ != nullptr) webkit_web_view_execute_editing_command(view_, command);
  };
  switch (which) {
    case StandardItem::About:
      showAbout();
      break;
    case StandardItem::Quit:
      gtk_window_close(window_);
      break;
    case StandardItem::Undo:
      edit(WEBKIT_EDITING_COMMAND_UNDO);
      break;
    case StandardItem::Redo:
      edit(WEBKIT_EDITING_COMMAND_REDO);
      break;
    case StandardItem::Cut:
      edit(WEBKIT_EDITING_COMMAND_CUT);
      break;
    case StandardItem::Copy:
      edit(WEBKIT_EDITING_COMMAND_COPY);
      break;
    case StandardItem::Paste:
      edit(WEBKIT_EDITING_COMMAND_PASTE);
      break;
    case StandardItem::SelectAll:
      edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case StandardItem::FullScreen:
      if (stateKeeper_->fullscreen()) {
        gtk_window_unfullscreen(window_);
      } else {
        gtk_window_fullscreen(window_);
      }
      break;
    case StandardItem::Minimize:
      gtk_window_iconify(window_);
      break;
    case StandardItem::Zoom:
      if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
      } else {
        gtk_window_maximize(window_);
      }
      break;
    default:
      break;  // items this platform does not show
  }
}

void DesktopWindow::showAbout() {
  const AboutData& about = menu_->about();
  GtkWidget* dialog = gtk_about_dialog_new();
  GtkAboutDialog* box = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(box, about.name.c_str());
  gtk_about_dialog_set_version(box, about.version.c_str());
  gtk_about_dialog_set_comments(box, about.comments.c_str());
  gtk_about_dialog_set_logo_icon_name(box, nullptr);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), window_);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

std::map<std::string, PlatformCall> DesktopWindow::platformCalls() {
  std::map<std::string, PlatformCall> calls;
  calls["__pick_paths"] = [this](const Json& args, std::function<void(Reply)> answer) {
    auto options = fileDialogOptionsFromJson(args);
    runFileDialog(createOpenDialog(window_, options), false,
                  [answer](Json paths) { answer(jsonReply(std::move(paths))); });
  };
  calls["__pick_save_path"] = [this](const Json& args, std::function<void(Reply)> answer) {
    auto options = fileDialogOptionsFromJson(args);
    runFileDialog(createSaveDialog(window_, options), true,
                  [answer](Json path) { answer(jsonReply(std::move(path))); });
  };
  calls["__watch_close"] = [this](const Json& args, std::function<void(Reply)> answer) {
    auto watch = args.is_object() ? args.find("watch") : args.end();
    if (closing_)
      closing_->setWatched(watch != args.end() && watch->is_boolean() && watch->get<bool>());
    answer(jsonReply(nullptr));
  };
  calls["__close_window"] = [this](const Json&, std::function<void(Reply)> answer) {
    answer(jsonReply(nullptr));
    if (closing_) closing_->pageDone();
  };
  calls["__set_window_theme"] = [](const Json& args, std::function<void(Reply)> answer) {
    auto theme = args.is_object() ? args.find("theme") : args.end();
    setWindowTheme(theme != args.end() && theme->is_string() ? theme->get<std::string>() : "");
    answer(jsonReply(nullptr));
  };
  return calls;
}

void DesktopWindow::onDestroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<DesktopWindow*>(data);
  self->closed_ = true;
  if (gtk_main_level() > 0) gtk_main_quit();  // not yet running when start-up failed
}

gboolean DesktopWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<DesktopWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Anything the view cannot show itself would become a download.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isAppUri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Web links go to the user's browser; everything else, and every new window, goes nowhere.
  if (isWebLink(uri) && webkit_navigation_action_is_user_gesture(action)) {
    gtk_show_uri_on_window(self->window_, uri, GDK_CURRENT_TIME, nullptr);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean DesktopWindow::onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                      WebKitHitTestResult*, gpointer) {
  // Navigation entries would only lead away from the page; editing entries stay.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* it = items; it != nullptr; it = it->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(it->data);
    if (isNavigationMenuAction(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0;  // TRUE: nothing left to show
}

void DesktopWindow::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // WebKitGTK records no paint timing entries, so this waits for the page's first rendered
  // content and the frame after it: never earlier than the real first paint.
  static const char* const kFirstPaint = R"js(
    await new Promise((resolve) => {
      const ready = () => {
        const root = document.getElementById('root');
        return root !== null && root.childElementCount > 0;
      };
      if (ready()) return resolve();
      new MutationObserver((_, observer) => {
        if (ready()) {
          observer.disconnect();
          resolve();
        }
      }).observe(document, { childList: true, subtree: true });
    });
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return Date.now();)js";
  webkit_web_view_call_async_javascript_function(
      view, kFirstPaint, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          std::fprintf(stderr, "first paint not measured: %s\n", error ? error->message : "?");
          g_clear_error(&error);
          return;
        }
        std::printf("first-paint %.1f\n", jsc_value_to_double(value));
        std::fflush(stdout);
        g_object_unref(value);
      },
      nullptr);
}

void DesktopWindow::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kAppName);
  webkit_application_info_set_version(info, 0, 1, 3);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationWebView), data);
}

WebKitWebView* DesktopWindow::onAutomationWebView(WebKitAutomationSession*, gpointer data) {
  // One window only: the driver gets the page that is already there.
  return static_cast<DesktopWindow*>(data)->view_;
}

}  // namespace qd
