// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/window_size.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace skid::shell::win32 {
namespace {

TEST(WindowSize, LogicalPixelsScaleWithTheDpi) {
  struct Case {
    int logical;
    UINT dpi;
    int want;
  } cases[] = {
      {960, 96, 960}, {960, 120, 1200}, {960, 144, 1440}, {600, 144, 900},
      {880, 168, 1540}, {960, 192, 1920}, {960, 0, 960},  // 0: not known, 100 %
  };
  for (const auto& c : cases) EXPECT_EQ(scaleForDpi(c.logical, c.dpi), c.want) << c.logical << " at " << c.dpi;
  // The frame comes on top, and grows with the DPI as well.
  SIZE at96 = frameSizeForDpi(960, 600, 96), at144 = frameSizeForDpi(960, 600, 144);
  EXPECT_GT(at96.cx, 960);
  EXPECT_GT(at96.cy, 600);
  EXPECT_GT(at144.cx - 1440, 0);
  EXPECT_GE(at144.cy - 900, at96.cy - 600);
}

// One DWORD value of the registry, put back as it was when this ends.
class ScopedDword {
 public:
  ScopedDword(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value) : name_(name) {
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD old = 0, size = sizeof old, type = 0;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&old), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
      old_ = old;
    RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  ~ScopedDword() {
    if (!key_) return;
    if (old_) RegSetValueExW(key_, name_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*old_), sizeof *old_);
    else RegDeleteValueW(key_, name_);
    RegCloseKey(key_);
  }
  ScopedDword(const ScopedDword&) = delete;
  ScopedDword& operator=(const ScopedDword&) = delete;

 private:
  HKEY key_ = nullptr;
  const wchar_t* name_;
  std::optional<DWORD> old_;
};

// Smaller than the launcher's window: Wine's headless screen is 1024 × 768,
// and Windows keeps a window within the screen's size.
constexpr int kWidth = 560, kHeight = 400, kMinWidth = 400, kMinHeight = 300;

LRESULT CALLBACK sizedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (handleSizeMessage(hwnd, msg, wp, lp, kMinWidth, kMinHeight, result)) return result;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

SIZE clientSize(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The display's scale is read once, when a process starts: the window is
// made in a child started while the system is at 150 % (144 DPI). Windows
// keeps the figure in LogPixels; Wine reads it from there too.
TEST(WindowSize, WindowAtScaledDpiHasTheScaledSize) {
  constexpr UINT kDpi = 144;
  if (!std::getenv("SKID_SCALED_DPI_CHILD")) {
    std::optional<ScopedDword> desktop, fonts;
    desktop.emplace(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", kDpi);
    fonts.emplace(HKEY_CURRENT_CONFIG, L"Software\\Fonts", L"LogPixels", kDpi);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_brief=1 "
                           L"--gtest_filter=WindowSize.WindowAtScaledDpiHasTheScaledSize";
    SetEnvironmentVariableW(L"SKID_SCALED_DPI_CHILD", L"1");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"SKID_SCALED_DPI_CHILD", nullptr);
    ASSERT_TRUE(started) << GetLastError();
    DWORD exitCode = 1;
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(exitCode, 0u) << "the window at " << kDpi << " DPI failed its checks (see above)";
    return;
  }

  // The launcher is per-monitor aware through its manifest; this test
  // program says so instead.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  ASSERT_EQ(GetDpiForSystem(), kDpi) << "the system isn't at 150 %";

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = sizedWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"SkidScaledWindowTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND window = createScaledWindow(wc.lpszClassName, L"scaled", kWidth, kHeight, instance, nullptr);
  ASSERT_NE(window, nullptr) << "error " << GetLastError();
  EXPECT_EQ(windowDpi(window), kDpi);

  // The page's logical pixels at 150 %.
  SIZE client = clientSize(window);
  EXPECT_EQ(client.cx, kWidth * 3 / 2);
  EXPECT_EQ(client.cy, kHeight * 3 / 2);

  // The minimum page size, scaled the same way, frame on top.
  MINMAXINFO info{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  SIZE min = frameSizeForDpi(kMinWidth, kMinHeight, kDpi);
  EXPECT_EQ(info.ptMinTrackSize.x, min.cx);
  EXPECT_EQ(info.ptMinTrackSize.y, min.cy);
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_EQ(min.cx - (frame.right - frame.left), scaleForDpi(kMinWidth, kDpi) - client.cx);

  // Moved to a monitor at 100 %: the size Windows suggests is taken (here
  // the window stays at 150 %, whose minimum this size is above).
  SIZE at96 = frameSizeForDpi(kWidth + 100, kHeight + 100, 96);
  RECT suggested{40, 30, 40 + at96.cx, 30 + at96.cy};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.right - frame.left, at96.cx);
  EXPECT_EQ(frame.bottom - frame.top, at96.cy);
  DestroyWindow(window);
  UnregisterClassW(wc.lpszClassName, instance);
}

}  // namespace
}  // namespace skid::shell::win32
