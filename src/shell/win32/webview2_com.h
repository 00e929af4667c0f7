// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The WebView2 COM interfaces this launcher calls, declared here from their
// documented definitions. A vtable is the interface's methods in the order
// the interface defines them, so every method up to the last one we call is
// declared in its place; those we never call take untyped arguments, which
// leaves the layout unchanged. Methods after the last one we call are left
// out.
#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "shell/win32/com_ptr.h"

namespace skid::shell::win32::wv2 {

// Describes the binary interface between the launcher and the WebView2 runtime. Control goes both
// ways: the launcher calls the environment, controller, view and settings objects through their
// tables, and the runtime calls Invoke on handlers the launcher implements. An environment creates
// a controller, the controller hands out the view, and the view gives out its settings and takes
// event handlers. Newer interfaces are reached by QueryInterface with the ids at the end, either
// as derived structs or through callSlot with a slot number. Order, argument sizes and calling
// convention must match the runtime's, as the compiler can't check them.
struct EventRegistrationToken {
  // Filled in by an add_ method and passed by value to the matching remove_ method to end that one
  // registration.
  std::int64_t value;
};

struct Color {  // COREWEBVIEW2_COLOR: alpha first
  // Passed by value to put_DefaultBackgroundColor, so both the size of four bytes and the order
  // matter. A GDI COLORREF has another layout and can't be copied over as it is.
  BYTE A, R, G, B;
};

// The fixed int type gives the enum the 32-bit size that COM enums have in a call.
enum WebResourceContext : int { kWebResourceContextAll = 0 };

enum MoveFocusReason : int { kMoveFocusProgrammatic = 0 };

// Declared ahead because the handlers below take pointers to them before their definitions.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
// Made by the environment and handed back to the view; we call none of its methods.
struct ICoreWebView2WebResourceResponse : IUnknown {};

// --- Handlers we implement: IUnknown, then Invoke. -----------------------

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // Check errorCode before using created. The pointer is lent for the length of the call, by COM's
  // rule for incoming arguments: a handler that keeps the environment has to AddRef it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* created) = 0;
};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  // Arrives some time after CreateCoreWebView2Controller has returned, so whatever the handler
  // refers to must still exist then. Keeping created needs an AddRef here too.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* created) = 0;
};
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  // The id is what RemoveScriptToExecuteOnDocumentCreated takes. The string belongs to the caller,
  // so it has to be copied to outlast the call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR id) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  // Strings returned through an LPWSTR* here and in the getters below are allocated for the
  // caller, who releases them with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  // Gives the message as JSON whatever its type, so a page that posts the string hi yields "hi"
  // with its quotes.
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
  // Fails when the page posted something other than a string, so the result must be checked before
  // text is read.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
  // The request's other methods follow this one in the table and can be left out without moving
  // it.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
};
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  // The returned request carries a reference that the caller has to release.
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  // Supplies the answer for the request. A handler that returns without setting one lets the load
  // go on as usual.
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
};
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* userInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
  // Left untyped because its place is all that counts: put_Cancel is the sixth method and must
  // land in slot 3 + 5 = 8.
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(void** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // TRUE stops the navigation before it leaves the current page. It has to be set while the event
  // is being handled.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;
  // TRUE without a put_NewWindow keeps the runtime from opening a window of its own, leaving the
  // handler to decide what happens with the address.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* userInitiated) = 0;
};
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// What stopped: the browser process takes the view with it (a new one has
// to be made); a renderer's exit or hang leaves the view to reload the page;
// the runtime mends the others (frames, GPU, utilities) by itself.
enum ProcessFailedKind : int {
  kBrowserProcessExited = 0,
  kRenderProcessExited = 1,
  kRenderProcessUnresponsive = 2,
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  // Takes a plain int, since the runtime also reports kinds that ProcessFailedKind doesn't list.
  // Code that switches on it needs a default branch.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* kind) = 0;
};
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// The options object we hand over when the environment is made.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  // Here the roles are swapped: the launcher implements the getters and the runtime calls them. A
  // returned string must come from CoTaskMemAlloc, because the receiver frees it.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// --- Objects of the runtime. ----------------------------------------------

struct ICoreWebView2Environment : IUnknown {
  // Returns before the controller exists; the result comes through handler on the calling thread,
  // which must therefore keep running a message loop.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // The response is handed out with a reference that the caller releases, usually after passing it
  // to put_Response.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;
};

struct ICoreWebView2Controller : IUnknown {
  // Slot 3, the first after IUnknown's QueryInterface, AddRef and Release. The slots of the
  // methods below count on from here.
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  // The rectangle goes by value and is relative to the parent window's client area, so it has to
  // be set again when that window changes size.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  // From here on, untyped or unnamed parameters mark methods that are only place holders. Before
  // calling one, give it its real signature, in the same position.
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) = 0;
  // Takes the value of a MoveFocusReason, such as kMoveFocusProgrammatic.
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(int reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // Shuts the view down. Releasing the last pointer is not a replacement for it, and the view
  // can't be used afterwards.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // The 23rd method, slot 25, and the interface's last. ICoreWebView2Controller2 derives from this
  // struct, so its own methods start at slot 26 only while this list stays complete.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) = 0;
};

// Reached from a controller through QueryInterface.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) = 0;
};

// The view's settings, reached through get_Settings; the later versions
// through QueryInterface.
struct ICoreWebView2Settings : IUnknown {
  // The settings come in get/put pairs, and a pair has to stay together and in place:
  // put_IsStatusBarEnabled is the eighth method, slot 10.
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) = 0;
  // Closes the 18 methods of this version. Dropping the last pairs would shift the versions
  // derived from it, whose methods start at slot 3 + 18 = 21.
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) = 0;
};
// Declared for its two slots, 21 and 22, which push ICoreWebView2Settings3's pair to 23 and 24.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) = 0;
};
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  // A runtime older than this version answers the query with no interface; applyViewSettings then
  // leaves the accelerator keys as they are.
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;
};

struct ICoreWebView2 : IUnknown {
  // The caller gets a reference of its own to the settings object. applyViewSettings receives it
  // in a ComPtr.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) = 0;
  // The view holds a reference to the handler until it is removed or the view goes away. A handler
  // that in turn owns the view makes a cycle that keeps both alive.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) = 0;
  // Each event takes two slots, add and remove, even where the launcher has no use for it.
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) = 0;
  // Frames' navigations come to the same kind of handler as the page's.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                                EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) = 0;
  // Register this to learn of a process that stopped; ProcessFailedKind tells whether the view
  // itself survived.
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) = 0;
  // The script runs in documents created after it was added, ahead of their own scripts.
  // Navigating should wait for the handler, otherwise the first page may load without it.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(int, void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // Expects valid JSON text, so a plain string has to be quoted and escaped first. The page
  // receives the parsed value.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR, void**) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(void*, void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) = 0;
  // Registering the handler isn't enough: the event is raised for addresses that match a filter
  // added with AddWebResourceRequestedFilter.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) = 0;
  // The 55th of this interface's 58 methods. A struct derived from this one would start at slot 3
  // + 55 = 58 instead of 61, so later versions of the view must not be declared that way.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) = 0;
};

// TrySuspend's answer: whether the view went to sleep.
struct ICoreWebView2TrySuspendCompletedHandler : IUnknown {
  // Success in errorCode doesn't mean that the view sleeps: suspended has to be looked at as well.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, BOOL suspended) = 0;
};

// Later versions of ICoreWebView2, reached through QueryInterface, append
// their methods after those of every version before them. The few we call
// are called by their place in the table (IUnknown's three first, then
// ICoreWebView2's 58 and each later version's own) rather than by declaring
// every version in between.
inline constexpr int kTrySuspendSlot = 3 + 65;  // ICoreWebView2_3::TrySuspend(handler)
// Positions count from 0: ICoreWebView2 fills 0 to 57 and the next version's seven methods 58 to
// 64. TrySuspend is therefore 65, in slot 68, and Resume 66, in slot 69.
inline constexpr int kResumeSlot = 3 + 66;      // ICoreWebView2_3::Resume()
// Slot 120. It exists only in the table of a pointer obtained with IID_WebView19; on an older
// version's pointer the index would run past the table's end.
inline constexpr int kPutMemoryUsageTargetLevelSlot = 3 + 117;  // ICoreWebView2_19
// Pass one of these to callSlot as it is: the int base gives the argument the size the method
// expects.
enum MemoryUsageTargetLevel : int { kMemoryNormal = 0, kMemoryLow = 1 };
// ICoreWebView2_3, only ever called through callSlot.
struct ICoreWebView2_3 : IUnknown {};

// Calls the method at `slot` of an interface pointer's table.
template <class... A>
HRESULT callSlot(IUnknown* object, int slot, A... args) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, A...);
  // A COM object begins with a pointer to its table, an array of function pointers. In a 64-bit
  // process slot 68 lies 68 * 8 = 544 bytes into it. Neither object nor slot is checked, so object
  // must not be null and must come from a query for the version that has the slot.
  void** table = *reinterpret_cast<void***>(object);
  // The argument types as passed become the function's signature, so they must match the method's
  // exactly. Give a raw interface pointer rather than a smart pointer, and a typed null rather
  // than nullptr. The object goes first, as the method's this.
  return reinterpret_cast<Method>(table[slot])(object, args...);
}

// Interface ids, as the interfaces' definitions give them.
inline constexpr GUID IID_Controller2 = {0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
// An id must stay paired with its struct: a query with the wrong one could succeed and return a
// pointer whose table doesn't fit the declared methods.
inline constexpr GUID IID_Settings3 = {0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
// This id and the handlers' ids below belong to objects the launcher implements. Their
// QueryInterface has to answer to the matching id as well as to IUnknown's, and add a reference
// when it does.
inline constexpr GUID IID_EnvironmentOptions = {
    0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
inline constexpr GUID IID_EnvironmentCompleted = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr GUID IID_ControllerCompleted = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr GUID IID_AddScriptCompleted = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr GUID IID_WebMessageReceived = {
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr GUID IID_WebResourceRequested = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr GUID IID_NavigationStarting = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
// A successful query for this id is what allows the use of kTrySuspendSlot and kResumeSlot.
inline constexpr GUID IID_WebView3 = {0xa0d6df20, 0x3b92, 0x416d, {0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57}};
// Has no struct or interfaceId in this header, so it is for a direct QueryInterface call, with the
// result used through callSlot.
inline constexpr GUID IID_WebView19 = {0x6921f954, 0x79b0, 0x437f, {0xa9, 0x97, 0xc8, 0x58, 0x11, 0x89, 0x7c, 0x68}};
inline constexpr GUID IID_TrySuspendCompleted = {
    0x00f206a7, 0x9d17, 0x4605, {0x91, 0xf6, 0x4e, 0x8e, 0x4d, 0xe1, 0x92, 0xe3}};
inline constexpr GUID IID_ProcessFailed = {
    0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
inline constexpr GUID IID_ProcessFailedArgs = {
    0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
inline constexpr GUID IID_NewWindowRequested = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};

}  // namespace skid::shell::win32::wv2

namespace skid::shell::win32 {
// The interfaces we ask an object for (com_ptr.h's query).
template <>
inline const GUID& interfaceId<wv2::ICoreWebView2Controller2>() { return wv2::IID_Controller2; }
// A full specialization isn't inline by itself. Without the keyword, each source file that
// includes this header would define the function again and linking would fail.
template <>
inline const GUID& interfaceId<wv2::ICoreWebView2Settings3>() { return wv2::IID_Settings3; }
// The struct behind this id declares nothing beyond IUnknown, so the pointer a query returns
// offers TrySuspend and Resume through callSlot only.
template <>
inline const GUID& interfaceId<wv2::ICoreWebView2_3>() { return wv2::IID_WebView3; }
}  // namespace skid::shell::win32
