#include "shell/win32/webview_shell.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/detached.h"
#include "base/startup_log.h"
#include "platform/win32/util.h"
#include "shell/bridge.h"
#include "shell/dialog_answers.h"
#include "shell/page_files.h"
#include "shell/page_glue.h"
#include "shell/page_release.h"
#include "shell/win32/com_object.h"
#include "shell/win32/desktop.h"
#include "shell/win32/environment.h"
#include "shell/win32/file_dialog.h"
#include "shell/win32/page_request.h"
#include "shell/win32/ui_queue.h"
#include "shell/win32/view_settings.h"
#include "shell/win32/window_size.h"

namespace skid::shell::win32 {
namespace {

class WebViewWindow;
using WindowPtr = std::shared_ptr<WebViewWindow>;

using platform::win::narrow;
using platform::win::widen;

constexpr const wchar_t* kWindowClass = L"SkidLauncherWindow";
// The window's timer for releasing the page.
constexpr UINT_PTR kReleaseTimer = 1;

// Takes a string the runtime allocated.
std::string takeString(LPWSTR s) {
  if (!s) return {};
  std::string out = narrow(s);
  CoTaskMemFree(s);
  return out;
}

// The page's side of the bridge, in place before the page's own scripts:
// the shared bridge object, and a "ready" once the document is parsed, by
// when the page listens for messages. Nothing is posted to it before that.
std::wstring glueScript(const Json& enums) {
  return widen(bridgeObjectScript(enums) + R"JS((() => {
  const ready = () => window.chrome.webview.postMessage("ready");
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", ready, { once: true });
  else ready();
})();)JS");
}

// The window as the App sees it, and what the UI thread keeps for one run.
// Everything but the queue and `gone` is touched on the UI thread only.
class WebViewWindow : public Window {
 public:
  explicit WebViewWindow(const Options& options)
      : Window(options.dialogAnswers), options_(options), files_(options.assets) {}
  ~WebViewWindow() override { releaseView(); }

  // Runs the window from the runtime's start to its close; the error says
  // why it closed early. instance: where the window class is registered.
  Error run(const Runtime& runtime, HINSTANCE instance);

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  // The queue drops work once the loop has ended: every function it runs
  // finds the window and the view as run() left them.
  void dispatch(std::function<void()> fn) override { queue_->dispatch(std::move(fn)); }
  bool onUiThread() const override { return queue_->onUiThread(); }
  bool closed() const override { return gone_; }

  void post_impl(const std::string& message) override { view_->PostWebMessageAsJson(widen(message).c_str()); }
  void releasable_impl(bool yes) override {
    release_.releasable(yes);
    scheduleRelease();
  }
  void unminimise_impl() override {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  }
  void show_impl() override;
  void chooseFolder_impl(const std::string& title, DialogDone done) override {
    done(showFileDialog(window_, DialogRequest{title, true, {}}));
  }
  void chooseFile_impl(const std::string& title, const std::string& filterName, const std::string& pattern,
                       DialogDone done) override {
    done(showFileDialog(window_, DialogRequest{title, false, fileFilter(filterName, pattern)}));
  }
  void setClipboard_impl(const std::string& text) override { (void)setClipboardText(window_, text); }
  void quit_impl() override { DestroyWindow(window_); }

 private:
  WindowPtr self() { return std::static_pointer_cast<WebViewWindow>(shared_from_this()); }

  // --- the window ---------------------------------------------------------
  void onEnvironment(Result<wv2::ICoreWebView2Environment*> env);
  void close();
  void releaseView();
  void fail(Error err);
  void fitView();
  void focusView();
  LRESULT onMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  // --- releasing the page while the window is out of sight ---------------
  void outOfSight(bool away);
  void scheduleRelease();
  void onReleaseTimer();
  void suspendPage();
  void resumePage();
  void setMemoryTarget(wv2::MemoryUsageTargetLevel level);

  // --- the view -----------------------------------------------------------
  void makeView();
  void onViewReady(wv2::ICoreWebView2Controller* made);
  void useWindowBackground();
  void servePageFiles();
  void servePageFile(wv2::ICoreWebView2WebResourceRequestedEventArgs* args);
  void takePageMessages();
  void onPageMessage(const std::string& source, std::string text);
  void keepToThePage();
  void loadPage();
  // A link the player clicked opens in the system browser, never here.
  void openClicked(const std::string& uri, BOOL byUser) {
    if (byUser) (void)openWebAddress(uri);
  }

  const Options& options_;  // valid while run() runs, like the view below
  PageFiles files_;
  std::shared_ptr<UiQueue> queue_;
  HWND window_ = nullptr;
  wv2::ICoreWebView2Environment* env_ = nullptr;
  wv2::ICoreWebView2Controller* controller_ = nullptr;
  wv2::ICoreWebView2* view_ = nullptr;
  PageRelease release_{releaseDelay()};
  Error failure_;  // why the window closed early
  // False once run() has returned: a completion the runtime delivers late
  // finds no window behind it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The same, for threads other than the UI thread (a dialog's wait).
  std::atomic<bool> gone_ = false;
};

// The view's profile (cache, storage) beside the launcher's other per-user data.
std::string profileFolder() {
  PWSTR local = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
    folder = narrow(local) + "\\Skid LAN CE\\WebView2";
  CoTaskMemFree(local);
  return folder;
}

Error WebViewWindow::run(const Runtime& runtime, HINSTANCE instance) {
  queue_ = std::make_shared<UiQueue>();
  // The runtime first: when it can't start there is no window to show.
  Error started = startEnvironment(runtime, profileFolder(), [this, alive = alive_](auto env) {
    if (*alive) onEnvironment(std::move(env));
  });
  if (started) {
    close();
    return started;
  }
  // The size given is the page's area in logical pixels; the frame comes on
  // top, all scaled for the window's DPI.
  window_ = createScaledWindow(kWindowClass, widen(options_.title).c_str(), options_.width > 0 ? options_.width : 960,
                               options_.height > 0 ? options_.height : 600, instance, this);
  if (!window_) {
    Error err = platform::win::lastError("CreateWindow");
    close();
    return err;
  }
  // Only the runtime can have failed yet.
  if (!failure_) {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    if (env_) makeView();
    if (options_.onStartup) runDetached([hook = options_.onStartup, w = self()] { hook(w); });
    runMessageLoop();
  }
  Error why = failure_;
  close();
  return why;
}

void WebViewWindow::onEnvironment(Result<wv2::ICoreWebView2Environment*> env) {
  if (!env) return fail(env.error());
  env_ = *env;
  env_->AddRef();
  if (window_) makeView();  // else once the window is there
}

// Work still queued or posted later is dropped from here on.
void WebViewWindow::close() {
  queue_->close();
  *alive_ = false;
  gone_ = true;
  releaseView();
  if (window_) DestroyWindow(window_);
  // The quit that closing the window posts is ours: a message box the
  // caller shows next must not take it.
  MSG quit;
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

void WebViewWindow::releaseView() {
  if (view_) view_->Release();
  if (controller_) {
    controller_->Close();
    controller_->Release();
  }
  if (env_) env_->Release();
  view_ = nullptr;
  controller_ = nullptr;
  env_ = nullptr;
}

void WebViewWindow::fail(Error err) {
  if (!failure_) failure_ = std::move(err);
  if (window_) DestroyWindow(window_);
}

void WebViewWindow::fitView() {
  if (!controller_) return;
  RECT r;
  GetClientRect(window_, &r);
  controller_->put_Bounds(r);
}

void WebViewWindow::focusView() {
  if (controller_ && window_ && GetForegroundWindow() == window_)
    controller_->MoveFocus(wv2::kMoveFocusProgrammatic);
}

void WebViewWindow::show_impl() {
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  // Windows refuses the foreground to a program the player isn't using
  // (after a sign-in in the browser, say): the taskbar button flashes
  // until the player comes back instead.
  if (!SetForegroundWindow(window_) || GetForegroundWindow() != window_) {
    FLASHWINFO flash{sizeof flash, window_, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
  }
}

LRESULT CALLBACK WebViewWindow::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  auto* w = reinterpret_cast<WebViewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return w ? w->onMessage(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

// hwnd: the window, also while it is being made (window_ is still null then).
LRESULT WebViewWindow::onMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      fitView();
      if (wp == SIZE_MINIMIZED) outOfSight(true);
      else if (wp == SIZE_RESTORED || wp == SIZE_MAXIMIZED) outOfSight(false);
      break;
    case WM_SHOWWINDOW:
      outOfSight(!wp || IsIconic(hwnd));
      break;
    case WM_TIMER:
      if (wp == kReleaseTimer) {
        onReleaseTimer();
        return 0;
      }
      break;
    case WM_MOVE:
      if (controller_) controller_->NotifyParentWindowPositionChanged();
      break;
    case WM_GETMINMAXINFO:
    case WM_DPICHANGED: {
      LRESULT result = 0;
      if (handleSizeMessage(hwnd, msg, wp, lp, options_.minWidth, options_.minHeight, result)) return result;
      break;
    }
    case WM_ACTIVATE:
      // Alt-Tab and clicks on the frame activate the outer window: hand
      // the keyboard to the page, so keys work and its focus handlers run.
      if (LOWORD(wp) != WA_INACTIVE) focusView();
      break;
    case WM_SETFOCUS:
      focusView();
      break;
    case WM_DESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void WebViewWindow::outOfSight(bool away) {
  release_.minimized(away, PageRelease::Clock::now());
  if (!away) resumePage();
  scheduleRelease();
}

void WebViewWindow::scheduleRelease() {
  if (!window_) return;
  KillTimer(window_, kReleaseTimer);
  auto due = release_.due();
  if (!due) return;
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - PageRelease::Clock::now()).count();
  SetTimer(window_, kReleaseTimer, static_cast<UINT>(std::max<long long>(wait, USER_TIMER_MINIMUM)), nullptr);
}

void WebViewWindow::onReleaseTimer() {
  KillTimer(window_, kReleaseTimer);
  auto due = release_.due();
  if (due && *due <= PageRelease::Clock::now()) suspendPage();
  else scheduleRelease();
}

// Asks the runtime for its low memory use and puts the view to sleep: its
// scripts and timers stop and the runtime may let its memory go. A runtime
// too old for either simply keeps the page as it was. Messages for the page
// wait meanwhile: one would wake it.
void WebViewWindow::suspendPage() {
  if (!controller_ || !view_) return;
  controller_->put_IsVisible(FALSE);  // TrySuspend refuses a visible view
  setMemoryTarget(wv2::kMemoryLow);
  release_.released(true);
  pageAsleep(true);
  IUnknown* v3 = nullptr;
  if (SUCCEEDED(view_->QueryInterface(wv2::IID_WebView3, reinterpret_cast<void**>(&v3))) && v3) {
    auto* done = new TrySuspendCompleted([](HRESULT hr, BOOL suspended) {
      startup_log::write(SUCCEEDED(hr) && suspended ? "suspended the page while the window is out of sight"
                                                    : "the page could not be suspended; its memory target is low");
      return S_OK;
    });
    wv2::callSlot(v3, wv2::kTrySuspendSlot, static_cast<wv2::ICoreWebView2TrySuspendCompletedHandler*>(done));
    done->Release();
    v3->Release();
  }
}

// The page wakes where it was and gets what came meanwhile (answers,
// progress, a launch link).
void WebViewWindow::resumePage() {
  if (!release_.isReleased()) return;
  release_.released(false);
  if (!controller_ || !view_) return;
  IUnknown* v3 = nullptr;
  if (SUCCEEDED(view_->QueryInterface(wv2::IID_WebView3, reinterpret_cast<void**>(&v3))) && v3) {
    wv2::callSlot(v3, wv2::kResumeSlot);
    v3->Release();
  }
  setMemoryTarget(wv2::kMemoryNormal);
  controller_->put_IsVisible(TRUE);
  fitView();
  startup_log::write("the window is back: the page is awake again");
  pageAsleep(false);
}

void WebViewWindow::setMemoryTarget(wv2::MemoryUsageTargetLevel level) {
  IUnknown* v19 = nullptr;
  if (SUCCEEDED(view_->QueryInterface(wv2::IID_WebView19, reinterpret_cast<void**>(&v19))) && v19) {
    wv2::callSlot(v19, wv2::kPutMemoryUsageTargetLevelSlot, static_cast<int>(level));
    v19->Release();
  }
}

// The view inside the window, once both the window and the environment are there.
void WebViewWindow::makeView() {
  auto* made = new ControllerCompleted([this, alive = alive_](HRESULT hr, wv2::ICoreWebView2Controller* c) {
    if (!*alive || !window_) return S_OK;
    if (FAILED(hr) || !c)
      fail(errorf("couldn't make the WebView2 view: %w",
                  platform::win::windowsMessage(static_cast<DWORD>(FAILED(hr) ? hr : E_FAIL))));
    else
      onViewReady(c);
    return S_OK;
  });
  HRESULT hr = env_->CreateCoreWebView2Controller(window_, made);
  made->Release();
  if (FAILED(hr))
    fail(errorf("couldn't make the WebView2 view: %w", platform::win::windowsMessage(static_cast<DWORD>(hr))));
}

void WebViewWindow::onViewReady(wv2::ICoreWebView2Controller* made) {
  controller_ = made;
  controller_->AddRef();
  useWindowBackground();
  fitView();
  focusView();
  if (FAILED(controller_->get_CoreWebView2(&view_)) || !view_) return fail(newError("couldn't make the WebView2 view"));
  // No browser around the page: no developer tools (but in a development
  // build), context menu, zoom, status bar or browser keys (a reload in
  // the middle of a set-up would lose the page's state).
  applyViewSettings(view_, kDevelopmentBuild);
  servePageFiles();
  takePageMessages();
  keepToThePage();
  loadPage();
}

// The window's colour until the page paints, not the view's white.
void WebViewWindow::useWindowBackground() {
  wv2::ICoreWebView2Controller2* c2 = nullptr;
  if (SUCCEEDED(controller_->QueryInterface(wv2::IID_Controller2, reinterpret_cast<void**>(&c2))) && c2) {
    const Rgba& bg = options_.background;
    c2->put_DefaultBackgroundColor(wv2::Color{bg.a, bg.r, bg.g, bg.b});
    c2->Release();
  }
}

void WebViewWindow::servePageFiles() {
  wv2::EventRegistrationToken token;
  auto* resources = new WebResourceRequested([this](wv2::ICoreWebView2*, wv2::ICoreWebView2WebResourceRequestedEventArgs* a) {
    servePageFile(a);
    return S_OK;
  });
  view_->add_WebResourceRequested(resources, &token);
  resources->Release();
  view_->AddWebResourceRequestedFilter(widen(kPageFilter).c_str(), wv2::kWebResourceContextAll);
}

void WebViewWindow::servePageFile(wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
  wv2::ICoreWebView2WebResourceRequest* request = nullptr;
  if (FAILED(args->get_Request(&request)) || !request) return;
  LPWSTR uri = nullptr;
  request->get_Uri(&uri);
  request->Release();
  const Asset* file = pageFileFor(files_, takeString(uri));
  std::string_view body = file ? file->data : std::string_view();
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size()));
  std::wstring headers = widen(file ? pageHeaders(*file) : "Content-Type: text/plain");
  wv2::ICoreWebView2WebResourceResponse* response = nullptr;
  if (SUCCEEDED(env_->CreateWebResourceResponse(stream, file ? 200 : 404, file ? L"OK" : L"Not Found",
                                                headers.c_str(), &response))) {
    args->put_Response(response);
    response->Release();
  }
  if (stream) stream->Release();
}

void WebViewWindow::takePageMessages() {
  wv2::EventRegistrationToken token;
  auto* messages = new WebMessageReceived([this](wv2::ICoreWebView2*, wv2::ICoreWebView2WebMessageReceivedEventArgs* a) {
    LPWSTR source = nullptr, text = nullptr;
    a->get_Source(&source);
    // Anything but a string is not a call of ours.
    if (SUCCEEDED(a->TryGetWebMessageAsString(&text))) onPageMessage(takeString(source), takeString(text));
    else takeString(source);
    return S_OK;
  });
  view_->add_WebMessageReceived(messages, &token);
  messages->Release();
}

void WebViewWindow::onPageMessage(const std::string& source, std::string text) {
  // Only our own page may call; navigation elsewhere is refused anyway.
  if (!isPageURI(source)) return;
  if (text == "ready") return pageListening();
  takeCall(options_.call, std::move(text));
}

// The bridge must never be reachable from another site's page: nothing but
// the built-in page is shown, in the window and in its frames (the page's
// policy refuses other frames too; this holds where a policy doesn't
// reach), and no second window opens, ever. A link the player clicks opens
// in the system browser instead.
void WebViewWindow::keepToThePage() {
  wv2::EventRegistrationToken token;
  auto* navigation = new NavigationStarting([this](wv2::ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* a) {
    LPWSTR uri = nullptr;
    a->get_Uri(&uri);
    std::string target = takeString(uri);
    if (isPageURI(target)) {
      pageLoading();  // a new document: hold messages until it reports in
      return S_OK;
    }
    a->put_Cancel(TRUE);
    BOOL byUser = FALSE;
    a->get_IsUserInitiated(&byUser);
    openClicked(target, byUser);
    return S_OK;
  });
  view_->add_NavigationStarting(navigation, &token);
  navigation->Release();

  auto* frames = new NavigationStarting([](wv2::ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* a) {
    LPWSTR uri = nullptr;
    a->get_Uri(&uri);
    if (!isPageURI(takeString(uri))) a->put_Cancel(TRUE);
    return S_OK;
  });
  view_->add_FrameNavigationStarting(frames, &token);
  frames->Release();

  auto* popups = new NewWindowRequested([this](wv2::ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs* a) {
    a->put_Handled(TRUE);
    LPWSTR uri = nullptr;
    a->get_Uri(&uri);
    BOOL byUser = FALSE;
    a->get_IsUserInitiated(&byUser);
    openClicked(takeString(uri), byUser);
    return S_OK;
  });
  view_->add_NewWindowRequested(popups, &token);
  popups->Release();
}

// Navigates once the glue is in place, or the page could run without it.
void WebViewWindow::loadPage() {
  auto* glued = new AddScriptCompleted([this](HRESULT hr, LPCWSTR) {
    if (FAILED(hr)) return fail(newError("couldn't prepare the page's bridge")), S_OK;
    view_->Navigate(widen(std::string(kPageOrigin) + "/").c_str());
    return S_OK;
  });
  view_->AddScriptToExecuteOnDocumentCreated(glueScript(options_.enums).c_str(), glued);
  glued->Release();
}

// The window class for one run, with the executable's icon and the page's
// background colour; gone again with the run.
class WindowClass {
 public:
  explicit WindowClass(const Rgba& bg)
      : instance_(GetModuleHandleW(nullptr)), background_(CreateSolidBrush(RGB(bg.r, bg.g, bg.b))) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WebViewWindow::windowProc;
    wc.hInstance = instance_;
    // The executable's icon, when it has one; the title bar's own size
    // from it too, rather than the large one scaled down.
    wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = background_;
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
  }
  ~WindowClass() {
    UnregisterClassW(kWindowClass, instance_);
    DeleteObject(background_);
  }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  HINSTANCE instance() const { return instance_; }

 private:
  HINSTANCE instance_;
  HBRUSH background_;
};

}  // namespace

Error run(const Options& options, const Runtime& runtime) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com)) return errorf("couldn't prepare the window: %w", platform::win::windowsMessage(static_cast<DWORD>(com)));
  Error result;
  {
    WindowClass windowClass(options.background);
    result = std::make_shared<WebViewWindow>(options)->run(runtime, windowClass.instance());
  }
  CoUninitialize();
  return result;
}

}  // namespace skid::shell::win32
