// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/window_size.h"

namespace skid::shell::win32 {
namespace {

// The DPI functions of Windows 10 1607 and later, looked up at run time:
// imported, they would keep the launcher from loading at all on an older
// Windows 10, where the scale of the system then stands in.
template <class Fn>
Fn user32Function(const char* name) {
  static HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

UINT systemDpi() {
  static const auto forSystem = user32Function<UINT(WINAPI*)()>("GetDpiForSystem");
  if (forSystem) return forSystem();
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

int scaleForDpi(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi ? dpi : 96), 96); }

SIZE frameSizeForDpi(int width, int height, UINT dpi) {
  RECT r{0, 0, scaleForDpi(width, dpi), scaleForDpi(height, dpi)};
  // The frame's width depends on the DPI too; AdjustWindowRectEx would
  // give the system DPI's.
  static const auto adjustForDpi =
      user32Function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (adjustForDpi) adjustForDpi(&r, kWindowStyle, FALSE, 0, dpi ? dpi : 96);
  else AdjustWindowRectEx(&r, kWindowStyle, FALSE, 0);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

UINT windowDpi(HWND window) {
  static const auto forWindow = user32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  UINT dpi = forWindow ? forWindow(window) : systemDpi();
  return dpi ? dpi : 96;
}

HWND createScaledWindow(const wchar_t* windowClass, const wchar_t* title, int width, int height,
                        HINSTANCE instance, void* param) {
  // The monitor is known only once the window is placed: make it at the
  // system DPI's size, then resize it for its own DPI where that differs.
  SIZE guess = frameSizeForDpi(width, height, systemDpi());
  HWND window = CreateWindowExW(0, windowClass, title, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, guess.cx, guess.cy,
                                nullptr, nullptr, instance, param);
  if (!window) return nullptr;
  SIZE size = frameSizeForDpi(width, height, windowDpi(window));
  if (size.cx != guess.cx || size.cy != guess.cy)
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

bool handleSizeMessage(HWND window, UINT msg, WPARAM, LPARAM lp, int minWidth, int minHeight, LRESULT& result) {
  switch (msg) {
    case WM_GETMINMAXINFO: {
      SIZE min = frameSizeForDpi(minWidth, minHeight, windowDpi(window));
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      if (minWidth > 0) info->ptMinTrackSize.x = min.cx;
      if (minHeight > 0) info->ptMinTrackSize.y = min.cy;
      result = 0;
      return true;
    }
    case WM_DPICHANGED: {
      // Windows suggests the same logical size at the new DPI, placed so
      // that the window stays under the pointer that moved it.
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      result = 0;
      return true;
    }
  }
  return false;
}

}  // namespace skid::shell::win32
