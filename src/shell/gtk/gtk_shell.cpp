// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/gtk/gtk_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <thread>
#include <utility>

#include "base/detached.h"
#include "build_constants.h"
#include "base/startup_log.h"
#include "shell/bridge.h"
#include "shell/dialog_answers.h"
#include "shell/page_files.h"
#include "shell/page_glue.h"
#include "shell/system_browser.h"

namespace skid::shell::gtk {
namespace {

// Not "skid": that scheme is the launcher's own launch links.
constexpr const char* kScheme = "skid-app";
constexpr const char* kOrigin = "skid-app://app/";

class DesktopWindow;
using WindowPtr = std::shared_ptr<DesktopWindow>;

void runScript(WebKitWebView* view, const std::string& message);
void unloadPage(DesktopWindow& w);
void bringBack(const WindowPtr& w);

// The window and what its UI thread keeps for one run. Everything but
// `alive` is touched on the UI thread only; the signal handlers below reach
// it through a WindowPtr of their own.
class DesktopWindow : public Window {
 public:
  explicit DesktopWindow(const Options& options)
      : Window(options.dialogAnswers), call(options.call), files(options.assets) {}

  WindowPtr self() { return std::static_pointer_cast<DesktopWindow>(shared_from_this()); }

  std::atomic<bool> alive = true;  // false once the window is gone
  std::thread::id uiThread;
  GtkWidget* window = nullptr;
  // Null while the page is unloaded.
  WebKitWebView* view = nullptr;
  CallHandler call;
  PageFiles files;
  std::string glue;
  GdkRGBA background{};
  guint unloadTimer = 0;

  // What the signal handlers tell of the page.
  using Window::pageGone;
  using Window::pageListening;
  using Window::pageLoading;
  using Window::pageState;
  using Window::takeCall;
  using Window::unloadTimerDue;
  using Window::windowAway;

 protected:
  // Work for a window that has gone is dropped.
  void dispatch(std::function<void()> fn) override {
    if (onUiThread()) {
      if (alive) fn();
      return;
    }
    struct Job {
      WindowPtr w;
      std::function<void()> fn;
    };
    // Not g_main_context_invoke: before the main loop runs, that would run fn
    // right here, on the wrong thread.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          auto* job = static_cast<Job*>(p);
          if (job->w->alive) job->fn();
          return G_SOURCE_REMOVE;
        },
        new Job{self(), std::move(fn)}, [](gpointer p) { delete static_cast<Job*>(p); });
  }
  bool onUiThread() const override { return std::this_thread::get_id() == uiThread; }
  bool closed() const override { return !alive; }

  void post_impl(const std::string& message) override { runScript(view, message); }
  void setUnloadTimer_impl(std::optional<std::chrono::milliseconds> after) override;
  void unload_impl() override { unloadPage(*this); }
  void restore_impl() override { bringBack(self()); }
  void unminimise_impl() override { gtk_window_deiconify(GTK_WINDOW(window)); }
  void show_impl() override { gtk_window_present(GTK_WINDOW(window)); }
  void chooseFolder_impl(const std::string& title, DialogDone done) override {
    openDialog(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, "", "", std::move(done));
  }
  void chooseFile_impl(const std::string& title, const std::string& filterName, const std::string& pattern,
                       DialogDone done) override {
    openDialog(GTK_FILE_CHOOSER_ACTION_OPEN, title, filterName, pattern, std::move(done));
  }
  // Destroying the window ends the main loop (see "destroy" in run).
  void quit_impl() override { gtk_widget_destroy(window); }

 private:
  void openDialog(GtkFileChooserAction action, const std::string& title, const std::string& filterName,
                  const std::string& pattern, DialogDone done);
};

void runScript(WebKitWebView* view, const std::string& message) {
  // The message is JSON with U+2028/9 and "<" escaped, so it is also a valid
  // script expression.
  std::string script = "window.__skidBridge.receive(" + message + ");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

bool isOurs(const char* uri) { return uri && g_str_has_prefix(uri, kOrigin); }

// The page's side of the bridge, in place before any of the page's own
// scripts run so that early calls and events are not lost.
std::string glueScript(const Json& enums) {
  return R"JS((() => {
  const queue = [];
  let listener = null;
  )JS" + bridgeObjectScript(enums, R"JS(
      listen(fn) { listener = fn; for (const m of queue.splice(0)) fn(m); },
      receive(msg) { if (listener) listener(msg); else queue.push(msg); },
  )JS") + R"JS(
  window.webkit.messageHandlers.skid.postMessage("ready");
})();)JS";
}

void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  DesktopWindow& w = **static_cast<WindowPtr*>(data);
  if (!w.alive) return;
  // Only our own page may call; navigation elsewhere is refused anyway.
  if (!isOurs(webkit_web_view_get_uri(w.view))) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* raw = jsc_value_to_string(value);
  std::string text = raw ? raw : "";
  g_free(raw);
  if (text == "ready") return w.pageListening();
  // The glue reports in before the page's own scripts run: a call while a
  // document loads is the old one's on its way out, with no page to answer.
  if (w.pageState() != PageState::Listening) return;
  w.takeCall(w.call, std::move(text));
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document (a reload too) has no glue yet: hold messages until it
  // reports in; what the old one was owed goes with it.
  if (event == WEBKIT_LOAD_STARTED) (*static_cast<WindowPtr*>(data))->pageLoading();
}

// The view's own menu offers Reload and Inspect Element; a development
// build keeps it, as it keeps the developer tools on Windows.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return build::developmentBuild ? FALSE : TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isOurs(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The bridge must never be reachable from another site's page: nothing
  // but the built-in page is shown. A link the player clicks opens in the
  // system browser instead.
  if (uri && webkit_navigation_action_is_user_gesture(action) &&
      (g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://")))
    (void)openInSystemBrowser(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  const DesktopWindow& w = **static_cast<WindowPtr*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const Asset* file = w.files.find(path ? path : "");
  if (!file) {
    GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page file %s", path ? path : "");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  const Asset& a = *file;
  GInputStream* stream = g_memory_input_stream_new_from_data(a.data.data(), static_cast<gssize>(a.data.size()), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(a.data.size()));
  std::string mime(mimeType(a));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// GTK's patterns are case-sensitive, the ones we are given (like Windows')
// are not: "*.iso" becomes "*.[iI][sS][oO]". Several may be joined with ";".
void addPatterns(GtkFileFilter* filter, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string glob;
    for (char c : patterns.substr(start, end - start)) {
      unsigned char u = static_cast<unsigned char>(c);
      if (std::isalpha(u)) glob += std::string("[") + char(std::tolower(u)) + char(std::toupper(u)) + "]";
      else if (c != ' ') glob += c;
    }
    if (!glob.empty()) gtk_file_filter_add_pattern(filter, glob.c_str());
    start = end + 1;
  }
}

using DialogDone = std::function<void(Result<std::string>)>;

void onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* done = static_cast<DialogDone*>(data);
  std::string path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = f;
      g_free(f);
    }
  }
  (*done)(path);
  delete done;
  g_object_unref(dialog);
}

// Shows a file chooser over the window; `done` gets the path, or "" when the
// player cancels.
void DesktopWindow::openDialog(GtkFileChooserAction action, const std::string& title, const std::string& filterName,
                               const std::string& pattern, DialogDone done) {
  bool folder = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), GTK_WINDOW(window), action,
                                                             folder ? "_Select" : "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (folder) gtk_file_chooser_set_create_folders(chooser, TRUE);
  if (!pattern.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filterName.c_str());
    addPatterns(filter, pattern);
    gtk_file_chooser_add_filter(chooser, filter);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(onDialogResponse), new DialogDone(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

template <class F>
void connect(gpointer instance, const char* signal, F handler, const WindowPtr& w) {
  g_signal_connect_data(instance, signal, G_CALLBACK(handler), new WindowPtr(w),
                        [](gpointer p, GClosure*) { delete static_cast<WindowPtr*>(p); }, GConnectFlags(0));
}

// A view of its own context, showing the page: at the start and again when
// the page comes back after a release. A context of its own so that
// releasing the page ends the network process too; and the scheme can be
// registered only once on a context.
void makeView(const WindowPtr& w) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(
      context, kScheme, onSchemeRequest, new WindowPtr(w), [](gpointer p) { delete static_cast<WindowPtr*>(p); });
  // Secure and CORS-enabled, so that module scripts with "crossorigin" load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(w->glue.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  connect(content, "script-message-received::skid", onScriptMessage, w);
  webkit_user_content_manager_register_script_message_handler(content, "skid");

  w->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(context);
  // Drawn without GPU compositing, the web process needs about half the
  // memory; the page has nothing that needs it (its frosted panels are a
  // blurred copy of the background, not a backdrop filter).
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(w->view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_web_view_set_background_color(w->view, &w->background);
  connect(w->view, "decide-policy", onDecidePolicy, w);
  connect(w->view, "load-changed", onLoadChanged, w);
  g_signal_connect(w->view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
  w->pageLoading();
  webkit_web_view_load_uri(w->view, kOrigin);
}

// Lets the page go: the view, its context and with them the web and network
// processes. The window stays, showing its background colour.
void unloadPage(DesktopWindow& w) {
  w.pageGone();
  gtk_widget_destroy(GTK_WIDGET(w.view));
  w.view = nullptr;
  // The engine's freed heap goes back to the system, not just to malloc.
  malloc_trim(0);
  startup_log::write("unloaded the page while the window is out of sight");
}

// A fresh page in the window; it asks for the current state as at a start.
void bringBack(const WindowPtr& w) {
  makeView(w);
  gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));
  gtk_widget_show(GTK_WIDGET(w->view));
  startup_log::write("the window is back: showing the page again");
}

void DesktopWindow::setUnloadTimer_impl(std::optional<std::chrono::milliseconds> after) {
  if (unloadTimer) g_source_remove(std::exchange(unloadTimer, 0));
  if (!after) return;
  unloadTimer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(after->count()),
      [](gpointer p) -> gboolean {
        DesktopWindow& w = **static_cast<WindowPtr*>(p);
        w.unloadTimer = 0;
        if (w.alive) w.unloadTimerDue();
        return G_SOURCE_REMOVE;
      },
      new WindowPtr(self()), [](gpointer p) { delete static_cast<WindowPtr*>(p); });
}

// Minimized or hidden (withdrawn), or back in sight.
gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  const WindowPtr& w = *static_cast<WindowPtr*>(data);
  w->windowAway(event->new_window_state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN));
  return FALSE;
}

// The top-level window around the view, at the size and with the limits
// asked for; closing it ends the main loop.
void makeWindow(const WindowPtr& w, const Options& options) {
  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(w->window);
  gtk_window_set_title(win, options.title.c_str());
  // The icon the package installs into the icon theme (none in a build tree).
  gtk_window_set_icon_name(win, "net.quillon.SkidLauncher");
  gtk_window_set_default_size(win, options.width > 0 ? options.width : -1, options.height > 0 ? options.height : -1);
  gtk_window_set_resizable(win, TRUE);
  if (options.minWidth > 0 || options.minHeight > 0) {
    GdkGeometry geometry{};
    geometry.min_width = options.minWidth;
    geometry.min_height = options.minHeight;
    gtk_window_set_geometry_hints(win, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  // The window's own colour until the page paints (and while the page is
  // released), not the theme's light grey.
  GtkCssProvider* css = gtk_css_provider_new();
  gchar* rule = g_strdup_printf("window { background-color: rgba(%d, %d, %d, %g); }", options.background.r,
                                options.background.g, options.background.b, options.background.a / 255.0);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w->window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_free(rule);
  g_object_unref(css);
  gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));
  connect(w->window, "window-state-event", onWindowState, w);
  g_signal_connect(w->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     static_cast<DesktopWindow*>(p)->alive = false;
                     gtk_main_quit();
                   }),
                   w.get());
}

}  // namespace

Error run(const Options& options) {
  if (!gtk_init_check(nullptr, nullptr)) return newError("couldn't open the window: no display");

  auto w = std::make_shared<DesktopWindow>(options);
  w->uiThread = std::this_thread::get_id();
  w->glue = glueScript(options.enums);
  w->background = GdkRGBA{options.background.r / 255.0, options.background.g / 255.0, options.background.b / 255.0,
                          options.background.a / 255.0};
  makeView(w);
  makeWindow(w, options);
  gtk_widget_show_all(w->window);

  if (options.onStartup) runDetached([hook = options.onStartup, w] { hook(w); });

  gtk_main();
  w->alive = false;
  return {};
}

}  // namespace skid::shell::gtk
