// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// COM objects of our own that the WebView2 runtime calls back: completion
// and event handlers around a function, and the environment options.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "shell/win32/webview2_com.h"

namespace skid::shell::win32 {

// Reference counting and QueryInterface for an object implementing one
// interface I (whose id is Iid) besides IUnknown. Made with a count of one.
template <class I, const GUID& Iid>
class ComObject : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, Iid)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_ = 1;
};

// A handler whose Invoke(A...) calls fn. The runtime holds its own
// reference for as long as it may call.
template <class I, const GUID& Iid, class... A>
class Callback final : public ComObject<I, Iid> {
 public:
  explicit Callback(std::function<HRESULT(A...)> fn) : fn_(std::move(fn)) {}
  HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return fn_ ? fn_(args...) : S_OK; }

 private:
  std::function<HRESULT(A...)> fn_;
};

using EnvironmentCompleted = Callback<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                      wv2::IID_EnvironmentCompleted, HRESULT, wv2::ICoreWebView2Environment*>;
using ControllerCompleted = Callback<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                     wv2::IID_ControllerCompleted, HRESULT, wv2::ICoreWebView2Controller*>;
using AddScriptCompleted = Callback<wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                    wv2::IID_AddScriptCompleted, HRESULT, LPCWSTR>;
using WebMessageReceived =
    Callback<wv2::ICoreWebView2WebMessageReceivedEventHandler, wv2::IID_WebMessageReceived, wv2::ICoreWebView2*,
             wv2::ICoreWebView2WebMessageReceivedEventArgs*>;
using WebResourceRequested =
    Callback<wv2::ICoreWebView2WebResourceRequestedEventHandler, wv2::IID_WebResourceRequested, wv2::ICoreWebView2*,
             wv2::ICoreWebView2WebResourceRequestedEventArgs*>;
using NavigationStarting =
    Callback<wv2::ICoreWebView2NavigationStartingEventHandler, wv2::IID_NavigationStarting, wv2::ICoreWebView2*,
             wv2::ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested =
    Callback<wv2::ICoreWebView2NewWindowRequestedEventHandler, wv2::IID_NewWindowRequested, wv2::ICoreWebView2*,
             wv2::ICoreWebView2NewWindowRequestedEventArgs*>;
using ProcessFailed = Callback<wv2::ICoreWebView2ProcessFailedEventHandler, wv2::IID_ProcessFailed,
                               wv2::ICoreWebView2*, wv2::ICoreWebView2ProcessFailedEventArgs*>;
using TrySuspendCompleted =
    Callback<wv2::ICoreWebView2TrySuspendCompletedHandler, wv2::IID_TrySuspendCompleted, HRESULT, BOOL>;

// The options the environment is made with. The runtime reads them through
// the getters, which hand out copies it frees with CoTaskMemFree.
class EnvironmentOptions final : public ComObject<wv2::ICoreWebView2EnvironmentOptions, wv2::IID_EnvironmentOptions> {
 public:
  // targetVersion: the oldest runtime our calls need, or the one found.
  explicit EnvironmentOptions(std::wstring targetVersion) : target_(std::move(targetVersion)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* v) override { return copy(arguments_, v); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR v) override { return store(arguments_, v); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* v) override { return copy(language_, v); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR v) override { return store(language_, v); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* v) override { return copy(target_, v); }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR v) override { return store(target_, v); }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

 private:
  static HRESULT copy(const std::wstring& s, LPWSTR* out);
  static HRESULT store(std::wstring& s, LPCWSTR v) {
    s = v ? v : L"";
    return S_OK;
  }

  std::wstring arguments_, language_, target_;
};

}  // namespace skid::shell::win32
