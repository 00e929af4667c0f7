// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for the WebView2 Runtime's library (EmbeddedBrowserWebView.dll
// below EBWebView\x64), for the Windows tests under Wine, where no
// runtime runs. It exports the entry point the launcher calls and answers
// the calls the launcher makes: environment, controller, settings, page
// files, navigation and web messages. It renders nothing; it plays the
// page instead: once the page's file was served it says "ready" and makes
// one call, like the page's first one.
//
// Told by its environment what to do:
//   SKID_FAKE_WEBVIEW2_LOG   a file that gets a line for each thing done
//   SKID_FAKE_WEBVIEW2_HANG  the step whose completion never comes:
//                            environment, controller, script, navigation, page
//                            (a controller held back is handed over late, when
//                            the launcher lets go of the environment)
//   SKID_FAKE_WEBVIEW2_FAIL  "browser:N" or "renderer:N": after each answer to
//                            the page's first call, N times in all, the process
//                            of that kind fails (ProcessFailed)
//   SKID_FAKE_WEBVIEW2_CALL  the first call's method ("State" by default)
#include <windows.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "shell/win32/webview2_com.h"

namespace {

using namespace skid::shell::win32::wv2;

// Gives the empty string when the variable is unset, empty or too long. The call returns the
// length without the terminator when the value fits, and the size it needs otherwise: 1023
// characters come back whole, while 1024 give n = 1025 and count as unset.
std::wstring env(const wchar_t* name) {
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(name, buf, static_cast<DWORD>(std::size(buf)));
  return n && n < std::size(buf) ? std::wstring(buf, n) : std::wstring();
}

std::string utf8(const std::wstring& w) {
  // A length of 0 is an error for WideCharToMultiByte, so the empty string is answered here.
  if (w.empty()) return {};
  // The first call only measures and the second one fills. As the length is passed explicitly, n
  // counts no terminator and the string gets no stray zero at its end.
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void note(const std::string& line) {
  // Read once, at the first line noted; a later change of the variable has no effect on the log.
  static const std::wstring path = env(L"SKID_FAKE_WEBVIEW2_LOG");
  if (path.empty()) return;
  // The file is opened and closed for each line, so a line is there for a reader as soon as its
  // step is done, even if the process ends right after. FILE_APPEND_DATA puts each write at the
  // end, and the share modes let a test read meanwhile. A file that can't be opened just loses the
  // line.
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

// Asks the environment again at each step, unlike the log path. With the variable unset the empty
// string matches no step, so nothing hangs.
bool hangsAt(const wchar_t* step) { return env(L"SKID_FAKE_WEBVIEW2_HANG") == step; }

// COM hands strings out in memory the receiver frees with CoTaskMemFree, so the copy has to come
// from CoTaskMemAlloc. The size includes the terminator; the result is null when the allocation
// fails.
LPWSTR taskString(const std::wstring& s) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
  if (out) std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
  return out;
}

// --- completions come later, from the UI thread's message loop -----------

std::deque<std::function<void()>> queued;
// Made by the first call of later() and kept from then on. Windows delivers a window's messages on
// the thread that created it, so that thread is the one that runs everything queued.
HWND queueWindow = nullptr;
constexpr UINT kRunQueued = WM_APP + 7;

// One message empties the whole queue, including what the functions add while they run. When
// load() queues speak(), the same loop runs it, and the message posted for it later finds nothing
// to do.
LRESULT CALLBACK queueProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kRunQueued) return DefWindowProcW(hwnd, msg, wp, lp);
  while (!queued.empty()) {
    // Taken off the queue before it runs: a handler may pump messages itself and enter this
    // procedure again, which would otherwise run the same function twice.
    auto fn = std::move(queued.front());
    queued.pop_front();
    fn();
  }
  return 0;
}

// Runs fn from the message loop, after the launcher's current call has returned, in the order
// queued. The queue has no lock, so calls must come from the thread that owns the window, and that
// thread must pump messages or nothing completes.
void later(std::function<void()> fn) {
  if (!queueWindow) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = queueProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SkidFakeWebView2Queue";
    RegisterClassW(&wc);
    // A child of HWND_MESSAGE only receives messages: it isn't shown and gets no broadcasts.
    queueWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  queued.push_back(std::move(fn));
  PostMessageW(queueWindow, kRunQueued, 0, 0);
}

// --- COM plumbing ---------------------------------------------------------

template <class I>
class Object : public I {
 public:
  // iid is the one interface answered besides IUnknown. Classes that need no further query pass
  // IID_IUnknown itself; Settings, Controller and FailedArgs pass the id of the interface the
  // launcher can ask them for.
  explicit Object(const GUID& iid) : iid_(iid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, iid_)) {
      *out = static_cast<I*>(this);
      // The pointer handed out carries its own reference, which the caller has to release.
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local, since the object is gone by the time it is returned.
    ULONG n = --refs_;
    if (n == 0) {
      // Called before the delete, while the object is still whole, so the derived class's override
      // runs; from this base's destructor it would not. The count is already 0 here, so an
      // override must not hand out this object.
      lastRelease();
      delete this;
    }
    return n;
  }

 protected:
  // Virtual, so that the delete in Release() runs the derived destructor and lets go of its Held
  // members.
  virtual ~Object() = default;
  virtual void lastRelease() {}

 private:
  GUID iid_;
  // Starts at 1: whoever writes new owns that reference and must either release it or pass it on
  // to the caller.
  std::atomic<ULONG> refs_ = 1;
};

// A reference held for as long as the holder lives.
template <class T>
class Held {
 public:
  Held() = default;
  // Adds a reference of its own and leaves the caller's alone, so a freshly made object still
  // needs its maker's Release(). Null is allowed and holds nothing.
  explicit Held(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  Held(const Held& o) : Held(o.p_) {}
  // Takes its argument by value and swaps: the old pointer leaves with o and is released at the
  // end, after the new one is held. Assigning a holder to itself therefore works too.
  Held& operator=(Held o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Held() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// An interface's methods are called by their place in its table, so each must be present even when
// the launcher doesn't use it. These answer E_NOTIMPL and leave their out parameters untouched;
// override makes the compiler check each signature against the header.
#define UNUSED_METHOD(name, ...) \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// --- the event arguments ----------------------------------------------------

class Response final : public Object<ICoreWebView2WebResourceResponse> {
 public:
  explicit Response(int status) : Object(IID_IUnknown), status(status) {}
  int status;
};

// Carries just the address. The getters here use the comma operator to store the value and then
// return S_OK in one statement.
class Request final : public Object<ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::wstring uri) : Object(IID_IUnknown), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return *uri = taskString(uri_), S_OK; }

 private:
  std::wstring uri_;
};

// Takes the address to the launcher's handler and brings its response back: load() makes one,
// passes it to the handler and then reads status().
class ResourceArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit ResourceArgs(std::wstring uri) : Object(IID_IUnknown), uri_(std::move(uri)) {}
  // Makes a new request at each call and passes its first reference to the caller.
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = new Request(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    *response = response_.get();
    // The response is null until the handler has set one, so there may be nothing to add a
    // reference to.
    if (*response) (*response)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = Held(response);
    return S_OK;
  }
  // The cast holds only because responses come from CreateWebResourceResponse() below, which makes
  // this Response class. Without a response the status is 0, which load() treats as not served.
  int status() const { return response_ ? static_cast<Response*>(response_.get())->status : 0; }

 private:
  std::wstring uri_;
  Held<ICoreWebView2WebResourceResponse> response_;
};

class NavigationArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationArgs(std::wstring uri) : Object(IID_IUnknown), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return *uri = taskString(uri_), S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override { return *v = FALSE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* v) override { return *v = FALSE, S_OK; }
  UNUSED_METHOD(get_RequestHeaders, void**)
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* v) override { return *v = cancel, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL v) override { return cancel = v, S_OK; }
  // Set by the handler through put_Cancel() and read directly by load() once the handler has
  // returned.
  BOOL cancel = FALSE;

 private:
  std::wstring uri_;
};

class MessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, std::wstring text)
      : Object(IID_IUnknown), source_(std::move(source)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* v) override { return *v = taskString(source_), S_OK; }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* v) override { return *v = taskString(text_), S_OK; }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* v) override { return *v = taskString(text_), S_OK; }

 private:
  std::wstring source_, text_;
};

class FailedArgs final : public Object<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit FailedArgs(int kind) : Object(IID_ProcessFailedArgs), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* kind) override { return *kind = kind_, S_OK; }

 private:
  int kind_;
};

// --- settings, view, controller, environment --------------------------------

class Settings final : public Object<ICoreWebView2Settings3> {
 public:
  // Answers to the id of the third settings interface. The setters accept what they are given and
  // keep nothing, so a test can't read a setting back.
  Settings() : Object(IID_Settings3) {}
  UNUSED_METHOD(get_IsScriptEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_IsWebMessageEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_AreDefaultScriptDialogsEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_IsStatusBarEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_AreDevToolsEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_AreDefaultContextMenusEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_AreHostObjectsAllowed, BOOL*)
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_IsZoomControlEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_IsBuiltInErrorPageEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) override { return S_OK; }
  UNUSED_METHOD(get_UserAgent, LPWSTR*)
  UNUSED_METHOD(put_UserAgent, LPCWSTR)
  UNUSED_METHOD(get_AreBrowserAcceleratorKeysEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL) override { return S_OK; }
};

// How many process failures are left to play, over every view made.
int failuresLeft = -1;
// Means something only while failuresLeft is above 0.
int failureKind = kBrowserProcessExited;

// A count of -1 means the variable hasn't been read yet. Reading it once makes the count span all
// views; read afresh for each view, "browser:1" would fail every replacement as well.
void readFailures() {
  if (failuresLeft >= 0) return;
  std::wstring spec = env(L"SKID_FAKE_WEBVIEW2_FAIL");
  // Set before parsing, so that a missing or malformed value leaves no failures to play.
  failuresLeft = 0;
  size_t colon = spec.find(L':');
  if (colon == std::wstring::npos) return;
  // Anything other than "renderer" before the colon counts as the browser.
  failureKind = spec.substr(0, colon) == L"renderer" ? kRenderProcessExited : kBrowserProcessExited;
  // For "renderer:2" the colon is at 8, so the number is read from position 9 and gives 2. Text
  // that isn't a number gives 0, thus no failure.
  failuresLeft = _wtoi(spec.c_str() + colon + 1);
}

// The played page. The launcher registers its handlers and calls Navigate(); that queues load(),
// which queues speak() if the file was served, and the launcher's reply through
// PostWebMessageAsJson() may lead to answered() and a process failure. Each step is queued, so
// handlers must be in place before the message loop runs it.
class View final : public Object<ICoreWebView2> {
 public:
  View() : Object(IID_IUnknown) {}

  // A view whose browser process has gone answers nothing any more; the
  // launcher must make another.
  bool dead = false;

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    *settings = new Settings;
    return S_OK;
  }
  UNUSED_METHOD(get_Source, LPWSTR*)
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (used("Navigate")) return E_FAIL;
    uri_ = uri;
    note("navigate " + utf8(uri_));
    // The queued function holds a reference, so the view still exists when it runs even if the
    // launcher has let go. When told to hang, the call still succeeds and nothing follows.
    if (!hangsAt(L"navigation")) later([self = Held<View>(this)] { self->load(); });
    return S_OK;
  }
  UNUSED_METHOD(NavigateToString, LPCWSTR)
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken* token) override {
    // There is one slot per event: a second handler replaces the first. The tokens are fixed
    // numbers, one per event, since the remove methods aren't implemented.
    navigation_ = Held(h);
    return token->value = 1, S_OK;
  }
  UNUSED_METHOD(remove_NavigationStarting, EventRegistrationToken)
  UNUSED_METHOD(add_ContentLoading, void*, void*)
  UNUSED_METHOD(remove_ContentLoading, EventRegistrationToken)
  UNUSED_METHOD(add_SourceChanged, void*, void*)
  UNUSED_METHOD(remove_SourceChanged, EventRegistrationToken)
  UNUSED_METHOD(add_HistoryChanged, void*, void*)
  UNUSED_METHOD(remove_HistoryChanged, EventRegistrationToken)
  UNUSED_METHOD(add_NavigationCompleted, void*, void*)
  UNUSED_METHOD(remove_NavigationCompleted, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                        EventRegistrationToken* token) override {
    frames_ = Held(h);
    return token->value = 2, S_OK;
  }
  UNUSED_METHOD(remove_FrameNavigationStarting, EventRegistrationToken)
  UNUSED_METHOD(add_FrameNavigationCompleted, void*, void*)
  UNUSED_METHOD(remove_FrameNavigationCompleted, EventRegistrationToken)
  UNUSED_METHOD(add_ScriptDialogOpening, void*, void*)
  UNUSED_METHOD(remove_ScriptDialogOpening, EventRegistrationToken)
  UNUSED_METHOD(add_PermissionRequested, void*, void*)
  UNUSED_METHOD(remove_PermissionRequested, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* token) override {
    failed_ = Held(h);
    note("a ProcessFailed handler is there");
    return token->value = 3, S_OK;
  }
  UNUSED_METHOD(remove_ProcessFailed, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    if (used("AddScriptToExecuteOnDocumentCreated")) return E_FAIL;
    note("script added");
    // When told to hang, the handler is kept in held_ without being called, so the launcher sees
    // the script accepted but not completed.
    if (!hangsAt(L"script"))
      later([h = Held(handler)] { h->Invoke(S_OK, L"script-1"); });
    else
      held_ = Held(handler);
    return S_OK;
  }
  UNUSED_METHOD(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
  UNUSED_METHOD(ExecuteScript, LPCWSTR, void*)
  UNUSED_METHOD(CapturePreview, int, void*, void*)
  HRESULT STDMETHODCALLTYPE Reload() override {
    if (used("Reload")) return E_FAIL;
    note("reload");
    // Loads the address of the last Navigate() again, with the whole sequence up to the first
    // call. A view whose renderer failed isn't dead, so it can recover this way.
    later([self = Held<View>(this)] { self->load(); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    if (used("PostWebMessageAsJson")) return E_FAIL;
    std::string text = utf8(json);
    note("to the page: " + text.substr(0, 300));
    // A plain text search for the answer to the page's first call. The character after the 1 is
    // part of the match, so "id":10 doesn't count; a space after the colon would keep it from
    // matching.
    if (text.find("\"id\":1,") != std::string::npos || text.find("\"id\":1}") != std::string::npos) answered();
    return S_OK;
  }
  UNUSED_METHOD(PostWebMessageAsString, LPCWSTR)
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    messages_ = Held(h);
    return token->value = 4, S_OK;
  }
  UNUSED_METHOD(remove_WebMessageReceived, EventRegistrationToken)
  UNUSED_METHOD(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, void*)
  UNUSED_METHOD(get_BrowserProcessId, UINT32*)
  UNUSED_METHOD(get_CanGoBack, BOOL*)
  UNUSED_METHOD(get_CanGoForward, BOOL*)
  UNUSED_METHOD(GoBack)
  UNUSED_METHOD(GoForward)
  UNUSED_METHOD(GetDevToolsProtocolEventReceiver, LPCWSTR, void**)
  UNUSED_METHOD(Stop)
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler*,
                                                   EventRegistrationToken* token) override {
    // Accepts the handler without keeping it, as the played page opens no windows.
    return token->value = 5, S_OK;
  }
  UNUSED_METHOD(remove_NewWindowRequested, EventRegistrationToken)
  UNUSED_METHOD(add_DocumentTitleChanged, void*, void*)
  UNUSED_METHOD(remove_DocumentTitleChanged, EventRegistrationToken)
  UNUSED_METHOD(get_DocumentTitle, LPWSTR*)
  UNUSED_METHOD(AddHostObjectToScript, LPCWSTR, void*)
  UNUSED_METHOD(RemoveHostObjectFromScript, LPCWSTR)
  UNUSED_METHOD(OpenDevToolsWindow)
  UNUSED_METHOD(add_ContainsFullScreenElementChanged, void*, void*)
  UNUSED_METHOD(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
  UNUSED_METHOD(get_ContainsFullScreenElement, BOOL*)
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* h,
                                                     EventRegistrationToken* token) override {
    resources_ = Held(h);
    return token->value = 6, S_OK;
  }
  UNUSED_METHOD(remove_WebResourceRequested, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR, WebResourceContext) override { return S_OK; }

  // Set by the controller once it is closed: every call after is a fault.
  bool closed = false;

 private:
  // Logs a call that a closed or dead view should never get.
  bool used(const char* method) {
    // A view that is both closed and dead is logged as closed. The callers that get true back
    // refuse with E_FAIL.
    if (closed) note(std::string("used after close: ") + method);
    else if (dead) note(std::string("used after its browser process failed: ") + method);
    return closed || dead;
  }

  // The page's load: its navigation, its file, then its first words.
  void load() {
    // Looked at again here because the launcher may have closed the view between the queueing and
    // the run. It isn't the launcher's call, so nothing is logged.
    if (closed || dead) return;
    auto* args = new NavigationArgs(uri_);
    if (navigation_) navigation_->Invoke(this, args);
    // Read before Release(), which may delete the arguments.
    bool cancelled = args->cancel;
    args->Release();
    if (cancelled) return note("navigation cancelled");
    auto* resource = new ResourceArgs(uri_);
    if (resources_) resources_->Invoke(this, resource);
    // Without a handler, or when the handler sets no response, this is 0 and the log says "served
    // ... 0".
    int status = resource->status();
    resource->Release();
    note("served " + utf8(uri_) + " " + std::to_string(status));
    // Only a page served with 200 gets to speak; any other status ends the load here, as does the
    // "page" hang.
    if (status != 200 || hangsAt(L"page")) return;
    later([self = Held<View>(this)] { self->speak(); });
  }

  // What the page's glue and its first call send.
  void speak() {
    if (closed || dead || !messages_) return;
    std::wstring method = env(L"SKID_FAKE_WEBVIEW2_CALL");
    if (method.empty()) method = L"State";
    // "ready" goes first, then the call, by default {"id":1,"method":"State","args":[]}. The id
    // must stay 1, because PostWebMessageAsJson() recognises the answer by it. The method name is
    // inserted without escaping.
    for (const std::wstring& text : {std::wstring(L"ready"), L"{\"id\":1,\"method\":\"" + method + L"\",\"args\":[]}"}) {
      auto* args = new MessageArgs(uri_, text);
      messages_->Invoke(this, args);
      args->Release();
    }
    note("the page made its first call");
  }

  // Plays one failure per answered first call. With "browser:2", the first view's answer leaves 1
  // and kills it, its replacement's answer leaves 0 and kills that one, and the third view stays
  // up.
  void answered() {
    readFailures();
    if (failuresLeft <= 0) return;
    // Counted now and not when the failure is played, so another answer arriving in between can't
    // use the same one.
    --failuresLeft;
    // Queued, so the failure reaches the launcher from the message loop and not inside its own
    // PostWebMessageAsJson() call.
    later([self = Held<View>(this)] {
      // Set before the handler runs, so a call the handler makes on this view is already logged
      // and refused. A renderer failure leaves the view usable.
      if (failureKind == kBrowserProcessExited) self->dead = true;
      note(failureKind == kBrowserProcessExited ? "process failed: browser" : "process failed: renderer");
      auto* args = new FailedArgs(failureKind);
      if (self->failed_) self->failed_->Invoke(self.get(), args);
      args->Release();
    });
  }

  // The last address navigated to; load(), Reload() and the messages' source all rely on it.
  std::wstring uri_;
  Held<ICoreWebView2NavigationStartingEventHandler> navigation_, frames_;
  Held<ICoreWebView2WebResourceRequestedEventHandler> resources_;
  Held<ICoreWebView2WebMessageReceivedEventHandler> messages_;
  Held<ICoreWebView2ProcessFailedEventHandler> failed_;
  // Holds the script handler back until the view goes.
  Held<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held_;
};

class Controller final : public Object<ICoreWebView2Controller2> {
 public:
  // The view's first reference belongs to the controller, which is why view_ is a plain pointer
  // released in the destructor.
  Controller() : Object(IID_Controller2), view_(new View) {}
  // Gives up the controller's reference only: the launcher or a queued step can keep the view
  // alive longer.
  ~Controller() override { view_->Release(); }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* v) override { return *v = visible_, S_OK; }
  // Unlike the view's calls, the controller's are logged after a close but still carried out.
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL v) override { return used("put_IsVisible"), visible_ = v, S_OK; }
  UNUSED_METHOD(get_Bounds, RECT*)
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT) override { return used("put_Bounds"), S_OK; }
  UNUSED_METHOD(get_ZoomFactor, void*)
  UNUSED_METHOD(put_ZoomFactor, double)
  UNUSED_METHOD(add_ZoomFactorChanged, void*, void*)
  UNUSED_METHOD(remove_ZoomFactorChanged, EventRegistrationToken)
  UNUSED_METHOD(SetBoundsAndZoomFactor, RECT, double)
  HRESULT STDMETHODCALLTYPE MoveFocus(int) override {
    used("MoveFocus");
    note("focus moved to the page");
    return S_OK;
  }
  UNUSED_METHOD(add_MoveFocusRequested, void*, void*)
  UNUSED_METHOD(remove_MoveFocusRequested, EventRegistrationToken)
  UNUSED_METHOD(add_GotFocus, void*, void*)
  UNUSED_METHOD(remove_GotFocus, EventRegistrationToken)
  UNUSED_METHOD(add_LostFocus, void*, void*)
  UNUSED_METHOD(remove_LostFocus, EventRegistrationToken)
  UNUSED_METHOD(add_AcceleratorKeyPressed, void*, void*)
  UNUSED_METHOD(remove_AcceleratorKeyPressed, EventRegistrationToken)
  UNUSED_METHOD(get_ParentWindow, HWND*)
  UNUSED_METHOD(put_ParentWindow, HWND)
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    note("controller closed");
    // Besides marking later calls as faults, this stops a load() or speak() that is still queued.
    view_->closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    used("get_CoreWebView2");
    view_->AddRef();
    *webview = view_;
    return S_OK;
  }
  UNUSED_METHOD(get_DefaultBackgroundColor, Color*)
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color c) override {
    // The alpha value is left out of the line.
    note("background " + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B));
    return S_OK;
  }

 private:
  void used(const char* method) {
    if (view_->closed) note(std::string("used after close: ") + method);
  }

  View* view_;
  BOOL visible_ = TRUE;
};

class Environment final : public Object<ICoreWebView2Environment> {
 public:
  Environment() : Object(IID_IUnknown) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    note("controller asked for");
    // Only the handler is kept; the controller itself is made when lastRelease() runs.
    if (hangsAt(L"controller")) {
      late_ = Held(handler);
      return S_OK;
    }
    // The handler is held by the queued function, as the launcher may release its own reference
    // once this call has returned.
    later([h = Held(handler)] {
      auto* c = new Controller;
      note("controller made");
      h->Invoke(S_OK, c);
      // Drops the maker's reference: a handler that wants to keep the controller must have added
      // its own, or the controller and its view go here.
      c->Release();
    });
    return S_OK;
  }
  // Keeps the status alone; the content, reason and headers are ignored, since nothing is
  // rendered.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int status, LPCWSTR, LPCWSTR,
                                                      ICoreWebView2WebResourceResponse** response) override {
    *response = new Response(status);
    return S_OK;
  }

 protected:
  // A controller held back arrives after all, as the launcher lets go.
  void lastRelease() override {
    // Runs inside the launcher's last Release() of the environment, so the handler is called
    // directly and not through later(). It must cope with a controller arriving while the launcher
    // is shutting down.
    if (!late_) return;
    note("the held controller arrives late");
    auto* c = new Controller;
    late_->Invoke(S_OK, c);
    c->Release();
    note("the late controller was handed over");
  }

 private:
  Held<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> late_;
};

}  // namespace

// The runtime's entry point, as the launcher calls it without Microsoft's
// loader.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool, int, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // The profile folder may be null, which utf8() couldn't take, so the log shows "(default)" for
  // it.
  note("environment asked for, profile " + utf8(userDataFolder ? userDataFolder : L"(default)"));
  if (hangsAt(L"environment")) {
    handler->AddRef();  // held for good: the completion never comes
    return S_OK;
  }
  // The completion comes from the message loop after this function has returned S_OK. As with the
  // controller, the environment lasts beyond it only if the handler adds a reference.
  later([h = Held(handler)] {
    auto* env = new Environment;
    note("environment made");
    h->Invoke(S_OK, env);
    env->Release();
  });
  return S_OK;
}
