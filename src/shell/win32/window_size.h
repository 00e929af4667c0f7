// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The launcher window's size at any display scale. Sizes are given in
// logical pixels (the page's pixels at 100 %, 96 DPI) and the window is a
// per-monitor DPI-aware one: its real size is the logical size scaled by
// the DPI of the monitor it is on, recomputed when it moves to another.
#include <windows.h>

namespace skid::shell::win32 {

// The window's style: an ordinary resizable top-level window.
inline constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// A logical length at dpi, in physical pixels.
int scaleForDpi(int logical, UINT dpi);

// The outer size of a window whose client area is width × height logical
// pixels, at dpi, frame included.
SIZE frameSizeForDpi(int width, int height, UINT dpi);

// The window's DPI, 96 when it can't be told.
UINT windowDpi(HWND window);

// Creates a window of kWindowStyle whose client area is width × height
// logical pixels at the DPI of the monitor it appears on. Not shown yet.
HWND createScaledWindow(const wchar_t* windowClass, const wchar_t* title, int width, int height,
                        HINSTANCE instance, void* param);

// The window procedure's share: the minimum tracking size (minWidth ×
// minHeight logical pixels of client area; 0 for none) on
// WM_GETMINMAXINFO, and the size Windows suggests on WM_DPICHANGED. True
// when the message was handled, with its result in result.
bool handleSizeMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, int minWidth, int minHeight,
                       LRESULT& result);

}  // namespace skid::shell::win32
