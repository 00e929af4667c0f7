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

// What the UI thread keeps for one run. Everything but the queue is touched
// on the UI thread only.
struct Host {
  std::shared_ptr<UiQueue> queue;
  HWND window = nullptr;
  const Options* options = nullptr;  // valid while run() runs, like every field below
  std::unique_ptr<PageFiles> files;
  wv2::ICoreWebView2Environment* env = nullptr;
  wv2::ICoreWebView2Controller* controller = nullptr;
  wv2::ICoreWebView2* view = nullptr;
  bool pageReady = false;
  std::vector<std::string> waiting;  // messages held until the page is ready (or awake)
  PageRelease release{releaseDelay()};
  Error failure;                     // why the window closed early
  // False once run() has returned: a completion the runtime delivers late
  // finds no host behind it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  // The same, for threads other than the UI thread (a dialog's wait).
  std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);

  ~Host() { releaseView(); }

  void releaseView() {
    if (view) view->Release();
    if (controller) {
      controller->Close();
      controller->Release();
    }
    if (env) env->Release();
    view = nullptr;
    controller = nullptr;
    env = nullptr;
  }

  void fail(Error err) {
    if (!failure) failure = std::move(err);
    if (window) DestroyWindow(window);
  }

  void fitView() {
    if (!controller) return;
    RECT r;
    GetClientRect(window, &r);
    controller->put_Bounds(r);
  }

  void focusView() {
    if (controller && window && GetForegroundWindow() == window) controller->MoveFocus(wv2::kMoveFocusProgrammatic);
  }

  // --- the window operations, on the UI thread ---------------------------

  void emit_impl(const std::string& message) {
    // A message would wake a suspended view: it waits for the window's return.
    if (!pageReady || !view || release.isReleased()) {
      waiting.push_back(message);
      return;
    }
    view->PostWebMessageAsJson(widen(message).c_str());
  }
  void unminimise_impl() {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  }
  void show_impl() {
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    // Windows refuses the foreground to a program the player isn't using
    // (after a sign-in in the browser, say): the taskbar button flashes
    // until the player comes back instead.
    if (!SetForegroundWindow(window) || GetForegroundWindow() != window) {
      FLASHWINFO flash{sizeof flash, window, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
      FlashWindowEx(&flash);
    }
  }
  void openURL_impl(const std::string& url) { (void)openWebAddress(url); }
  Result<std::string> chooseFolder_impl(const std::string& title) {
    return showFileDialog(window, DialogRequest{title, true, {}});
  }
  Result<std::string> chooseFile_impl(const std::string& title, const std::string& filterName,
                                      const std::string& pattern) {
    return showFileDialog(window, DialogRequest{title, false, fileFilter(filterName, pattern)});
  }
  void setClipboard_impl(const std::string& text) { (void)setClipboardText(window, text); }
  void quit_impl() { DestroyWindow(window); }

  // --- releasing the page while the window is out of sight -----------------

  void outOfSight(bool away) {
    release.minimized(away, PageRelease::Clock::now());
    if (!away) resumePage();
    scheduleRelease();
  }

  void scheduleRelease() {
    if (!window) return;
    KillTimer(window, kReleaseTimer);
    auto due = release.due();
    if (!due) return;
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - PageRelease::Clock::now()).count();
    SetTimer(window, kReleaseTimer, static_cast<UINT>(std::max<long long>(wait, USER_TIMER_MINIMUM)), nullptr);
  }

  void onReleaseTimer() {
    KillTimer(window, kReleaseTimer);
    auto due = release.due();
    if (due && *due <= PageRelease::Clock::now()) suspendPage();
    else scheduleRelease();
  }

  // Asks the runtime for its low memory use and puts the view to sleep: its
  // scripts and timers stop and the runtime may let its memory go. A runtime
  // too old for either simply keeps the page as it was.
  void suspendPage() {
    if (!controller || !view) return;
    controller->put_IsVisible(FALSE);  // TrySuspend refuses a visible view
    setMemoryTarget(wv2::kMemoryLow);
    release.released(true);
    IUnknown* v3 = nullptr;
    if (SUCCEEDED(view->QueryInterface(wv2::IID_WebView3, reinterpret_cast<void**>(&v3))) && v3) {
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
  void resumePage() {
    if (!release.isReleased()) return;
    release.released(false);
    if (!controller || !view) return;
    IUnknown* v3 = nullptr;
    if (SUCCEEDED(view->QueryInterface(wv2::IID_WebView3, reinterpret_cast<void**>(&v3))) && v3) {
      wv2::callSlot(v3, wv2::kResumeSlot);
      v3->Release();
    }
    setMemoryTarget(wv2::kMemoryNormal);
    controller->put_IsVisible(TRUE);
    fitView();
    startup_log::write("the window is back: the page is awake again");
    if (pageReady)
      for (auto& m : std::exchange(waiting, {})) emit_impl(m);
  }

  void setMemoryTarget(wv2::MemoryUsageTargetLevel level) {
    IUnknown* v19 = nullptr;
    if (SUCCEEDED(view->QueryInterface(wv2::IID_WebView19, reinterpret_cast<void**>(&v19))) && v19) {
      wv2::callSlot(v19, wv2::kPutMemoryUsageTargetLevelSlot, static_cast<int>(level));
      v19->Release();
    }
  }

  // --- the view -------------------------------------------------------------

  void onPageMessage(const std::string& source, std::string text) {
    // Only our own page may call; navigation elsewhere is refused anyway.
    if (!isPageURI(source)) return;
    if (text == "ready") {
      pageReady = true;
      for (auto& m : std::exchange(waiting, {})) emit_impl(m);
      return;
    }
    // Every call on a thread of its own; the answer goes back through the UI thread.
    runDetached([q = queue, call = options->call, text = std::move(text), self = this] {
      auto onReleasable = [q, self](bool yes) {
        q->dispatch([self, yes] {
          self->release.releasable(yes);
          self->scheduleRelease();
        });
      };
      std::string answer = encodeJSON(answerCall(withPageSignals(call, onReleasable), text));
      q->dispatch([self, answer = std::move(answer)] { self->emit_impl(answer); });
    });
  }

  void servePageFile(wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
    wv2::ICoreWebView2WebResourceRequest* request = nullptr;
    if (FAILED(args->get_Request(&request)) || !request) return;
    LPWSTR uri = nullptr;
    request->get_Uri(&uri);
    request->Release();
    const Asset* file = pageFileFor(*files, takeString(uri));
    std::string_view body = file ? file->data : std::string_view();
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size()));
    std::wstring headers = widen(file ? pageHeaders(*file) : "Content-Type: text/plain");
    wv2::ICoreWebView2WebResourceResponse* response = nullptr;
    if (SUCCEEDED(env->CreateWebResourceResponse(stream, file ? 200 : 404, file ? L"OK" : L"Not Found",
                                                 headers.c_str(), &response))) {
      args->put_Response(response);
      response->Release();
    }
    if (stream) stream->Release();
  }

  // The view inside the window, once both the window and the environment are there.
  void makeView() {
    auto* made = new ControllerCompleted([this, alive = alive](HRESULT hr, wv2::ICoreWebView2Controller* c) {
      if (!*alive || !window) return S_OK;
      if (FAILED(hr) || !c)
        fail(errorf("couldn't make the WebView2 view: %w",
                    platform::win::windowsMessage(static_cast<DWORD>(FAILED(hr) ? hr : E_FAIL))));
      else
        onViewReady(c);
      return S_OK;
    });
    HRESULT hr = env->CreateCoreWebView2Controller(window, made);
    made->Release();
    if (FAILED(hr)) fail(errorf("couldn't make the WebView2 view: %w", platform::win::windowsMessage(static_cast<DWORD>(hr))));
  }

  void onViewReady(wv2::ICoreWebView2Controller* made) {
    controller = made;
    controller->AddRef();
    // The window's colour until the page paints, not the view's white.
    wv2::ICoreWebView2Controller2* c2 = nullptr;
    if (SUCCEEDED(controller->QueryInterface(wv2::IID_Controller2, reinterpret_cast<void**>(&c2))) && c2) {
      const Rgba& bg = options->background;
      c2->put_DefaultBackgroundColor(wv2::Color{bg.a, bg.r, bg.g, bg.b});
      c2->Release();
    }
    fitView();
    focusView();
    if (FAILED(controller->get_CoreWebView2(&view)) || !view)
      return fail(newError("couldn't make the WebView2 view"));
    // No browser around the page: no developer tools (but in a development
    // build), context menu, zoom, status bar or browser keys (a reload in
    // the middle of a set-up would lose the page's state).
    applyViewSettings(view, kDevelopmentBuild);

    wv2::EventRegistrationToken token;
    auto* resources = new WebResourceRequested([this](wv2::ICoreWebView2*, wv2::ICoreWebView2WebResourceRequestedEventArgs* a) {
      servePageFile(a);
      return S_OK;
    });
    view->add_WebResourceRequested(resources, &token);
    resources->Release();
    view->AddWebResourceRequestedFilter(widen(kPageFilter).c_str(), wv2::kWebResourceContextAll);

    auto* messages = new WebMessageReceived([this](wv2::ICoreWebView2*, wv2::ICoreWebView2WebMessageReceivedEventArgs* a) {
      LPWSTR source = nullptr, text = nullptr;
      a->get_Source(&source);
      // Anything but a string is not a call of ours.
      if (SUCCEEDED(a->TryGetWebMessageAsString(&text))) onPageMessage(takeString(source), takeString(text));
      else takeString(source);
      return S_OK;
    });
    view->add_WebMessageReceived(messages, &token);
    messages->Release();

    // The bridge must never be reachable from another site's page: nothing
    // but the built-in page is shown. A link the player clicks opens in the
    // system browser instead.
    auto* navigation = new NavigationStarting([this](wv2::ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* a) {
      LPWSTR uri = nullptr;
      a->get_Uri(&uri);
      std::string target = takeString(uri);
      if (isPageURI(target)) {
        pageReady = false;  // a new document: hold messages until it reports in
        return S_OK;
      }
      a->put_Cancel(TRUE);
      BOOL byUser = FALSE;
      a->get_IsUserInitiated(&byUser);
      if (byUser) openURL_impl(target);
      return S_OK;
    });
    view->add_NavigationStarting(navigation, &token);
    navigation->Release();

    // Frames may show only the page's own origin: the page's policy
    // refuses others, and this holds even where a policy doesn't reach.
    auto* frames = new NavigationStarting([](wv2::ICoreWebView2*, wv2::ICoreWebView2NavigationStartingEventArgs* a) {
      LPWSTR uri = nullptr;
      a->get_Uri(&uri);
      if (!isPageURI(takeString(uri))) a->put_Cancel(TRUE);
      return S_OK;
    });
    view->add_FrameNavigationStarting(frames, &token);
    frames->Release();

    auto* popups = new NewWindowRequested([this](wv2::ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs* a) {
      a->put_Handled(TRUE);  // no second window, ever
      LPWSTR uri = nullptr;
      a->get_Uri(&uri);
      BOOL byUser = FALSE;
      a->get_IsUserInitiated(&byUser);
      std::string target = takeString(uri);
      if (byUser) openURL_impl(target);
      return S_OK;
    });
    view->add_NewWindowRequested(popups, &token);
    popups->Release();

    // Navigate once the glue is in place, or the page could run without it.
    auto* glued = new AddScriptCompleted([this](HRESULT hr, LPCWSTR) {
      if (FAILED(hr)) return fail(newError("couldn't prepare the page's bridge")), S_OK;
      view->Navigate(widen(std::string(kPageOrigin) + "/").c_str());
      return S_OK;
    });
    view->AddScriptToExecuteOnDocumentCreated(glueScript(options->enums).c_str(), glued);
    glued->Release();
  }

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (host) {
      switch (msg) {
        case WM_SIZE:
          host->fitView();
          if (wp == SIZE_MINIMIZED) host->outOfSight(true);
          else if (wp == SIZE_RESTORED || wp == SIZE_MAXIMIZED) host->outOfSight(false);
          break;
        case WM_SHOWWINDOW:
          host->outOfSight(!wp || IsIconic(hwnd));
          break;
        case WM_TIMER:
          if (wp == kReleaseTimer) {
            host->onReleaseTimer();
            return 0;
          }
          break;
        case WM_MOVE:
          if (host->controller) host->controller->NotifyParentWindowPositionChanged();
          break;
        case WM_GETMINMAXINFO:
        case WM_DPICHANGED: {
          LRESULT result = 0;
          if (handleSizeMessage(hwnd, msg, wp, lp, host->options->minWidth, host->options->minHeight, result))
            return result;
          break;
        }
        case WM_ACTIVATE:
          // Alt-Tab and clicks on the frame activate the outer window: hand
          // the keyboard to the page, so keys work and its focus handlers run.
          if (LOWORD(wp) != WA_INACTIVE) host->focusView();
          break;
        case WM_SETFOCUS:
          host->focusView();
          break;
        case WM_DESTROY:
          SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
          host->window = nullptr;
          PostQuitMessage(0);
          return 0;
      }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
};

// The window as the App sees it: the shared Window's work, run by this
// backend's UI queue on the Host.
class WebViewWindow : public Window {
 public:
  WebViewWindow(std::shared_ptr<UiQueue> queue, Host* host, std::shared_ptr<std::atomic<bool>> gone,
                std::shared_ptr<DialogAnswers> answers)
      : Window(std::move(answers)), queue_(std::move(queue)), host_(host), gone_(std::move(gone)) {}

 protected:
  // The queue drops work once the loop has ended, so host_ is alive for
  // every function it runs.
  void dispatch(std::function<void()> fn) override { queue_->dispatch(std::move(fn)); }
  bool onUiThread() const override { return queue_->onUiThread(); }
  bool closed() const override { return *gone_; }

  void emit_impl(const std::string& message) override { host_->emit_impl(message); }
  void unminimise_impl() override { host_->unminimise_impl(); }
  void show_impl() override { host_->show_impl(); }
  void chooseFolder_impl(const std::string& title, DialogDone done) override {
    done(host_->chooseFolder_impl(title));
  }
  void chooseFile_impl(const std::string& title, const std::string& filterName, const std::string& pattern,
                       DialogDone done) override {
    done(host_->chooseFile_impl(title, filterName, pattern));
  }
  void setClipboard_impl(const std::string& text) override { host_->setClipboard_impl(text); }
  void quit_impl() override { host_->quit_impl(); }

 private:
  std::shared_ptr<UiQueue> queue_;
  Host* host_;
  std::shared_ptr<std::atomic<bool>> gone_;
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

}  // namespace

Error run(const Options& options, const Runtime& runtime) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com)) return errorf("couldn't prepare the window: %w", platform::win::windowsMessage(static_cast<DWORD>(com)));

  Error result;
  {
    Host host;
    host.queue = std::make_shared<UiQueue>();
    host.options = &options;
    host.files = std::make_unique<PageFiles>(options.assets);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    const Rgba& bg = options.background;
    HBRUSH background = CreateSolidBrush(RGB(bg.r, bg.g, bg.b));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Host::windowProc;
    wc.hInstance = instance;
    // The executable's icon, when it has one; the title bar's own size
    // from it too, rather than the large one scaled down.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);

    // The runtime first: when it can't start there is no window to show.
    bool envFailed = false;
    Error started = startEnvironment(runtime, profileFolder(), [&, alive = host.alive](Result<wv2::ICoreWebView2Environment*> env) {
      if (!*alive) return;
      if (!env) {
        envFailed = true;
        return host.fail(env.error());
      }
      host.env = *env;
      host.env->AddRef();
      if (host.window) host.makeView();  // else once the window is there
    });
    if (started) {
      result = started;
    } else {
      // The size given is the page's area in logical pixels; the frame
      // comes on top, all scaled for the window's DPI.
      host.window = createScaledWindow(kWindowClass, widen(options.title).c_str(), options.width > 0 ? options.width : 960,
                                       options.height > 0 ? options.height : 600, instance, &host);
      if (!host.window) {
        result = platform::win::lastError("CreateWindow");
      } else if (!envFailed) {
        ShowWindow(host.window, SW_SHOWNORMAL);
        UpdateWindow(host.window);
        if (host.env) host.makeView();
        if (options.onStartup) {
          auto window = std::make_shared<WebViewWindow>(host.queue, &host, host.gone, options.dialogAnswers);
          runDetached([hook = options.onStartup, window] { hook(window); });
        }
        runMessageLoop();
      }
      if (!result) result = host.failure;
    }
    // Work still queued or posted later is dropped from here on.
    host.queue->close();
    *host.alive = false;
    *host.gone = true;
    host.releaseView();
    if (host.window) DestroyWindow(host.window);
    // The quit that closing the window posts is ours: a message box the
    // caller shows next must not take it.
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    UnregisterClassW(kWindowClass, instance);
    DeleteObject(background);
    host.queue.reset();
  }
  CoUninitialize();
  return result;
}

}  // namespace skid::shell::win32
