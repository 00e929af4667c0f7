#include "shell/win32/window_size.h"

namespace skid::shell::win32 {

int scaleForDpi(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi ? dpi : 96), 96); }

SIZE frameSizeForDpi(int width, int height, UINT dpi) {
  RECT r{0, 0, scaleForDpi(width, dpi), scaleForDpi(height, dpi)};
  // The frame's width depends on the DPI too; AdjustWindowRectEx would
  // give the system DPI's.
  AdjustWindowRectExForDpi(&r, kWindowStyle, FALSE, 0, dpi ? dpi : 96);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

UINT windowDpi(HWND window) {
  UINT dpi = GetDpiForWindow(window);
  return dpi ? dpi : 96;
}

HWND createScaledWindow(const wchar_t* windowClass, const wchar_t* title, int width, int height,
                        HINSTANCE instance, void* param) {
  // The monitor is known only once the window is placed: make it at the
  // system DPI's size, then resize it for its own DPI where that differs.
  SIZE guess = frameSizeForDpi(width, height, GetDpiForSystem());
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
