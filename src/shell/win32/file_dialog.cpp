// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/file_dialog.h"

#include <thread>

#include <shobjidl.h>

#include "platform/win32/util.h"
#include "shell/win32/com_ptr.h"
#include "shell/win32/front_owner.h"

namespace skid::shell::win32 {
namespace {

using platform::win::narrow;
using platform::win::widen;

Error failed(const char* what, HRESULT hr) {
  return errorf("the %s dialog failed: %w", what, platform::win::windowsMessage(static_cast<DWORD>(hr)));
}

}  // namespace

FileFilter fileFilter(const std::string& filterName, const std::string& pattern) {
  std::string spec;
  size_t start = 0;
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    std::string glob;
    for (char c : pattern.substr(start, end - start))
      if (c != ' ' && c != '\t') glob += c;
    if (!glob.empty()) spec += (spec.empty() ? "" : ";") + glob;
    start = end + 1;
  }
  if (spec.empty()) spec = "*.*";
  std::string name = filterName.empty() ? spec : filterName + " (" + spec + ")";
  return {widen(name), widen(spec)};
}

Result<std::string> showFileDialog(HWND owner, const DialogRequest& request) {
  const char* what = request.folder ? "folder" : "file";
  ComPtr<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.put()));
  if (FAILED(hr)) return failure(failed(what, hr));

  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Paths the launcher can open: no shell-only items, nothing that isn't there.
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
  options |= request.folder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);
  std::wstring title = widen(request.title);
  if (!title.empty()) dialog->SetTitle(title.c_str());
  if (!request.folder) {
    COMDLG_FILTERSPEC spec{request.filter.name.c_str(), request.filter.spec.c_str()};
    dialog->SetFileTypes(1, &spec);
  }

  hr = dialog->Show(owner);
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::string();
  if (FAILED(hr)) return failure(failed(what, hr));
  ComPtr<IShellItem> item;
  hr = dialog->GetResult(item.put());
  if (FAILED(hr)) return failure(failed(what, hr));
  wchar_t* path = nullptr;
  hr = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(hr)) return failure(failed(what, hr));
  std::string chosen = narrow(path);
  CoTaskMemFree(path);
  return chosen;
}

Result<std::string> showFileDialogAlone(const DialogRequest& request) {
  Result<std::string> result = std::string();
  std::thread([&] {
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com)) {
      result = failure(failed(request.folder ? "folder" : "file", com));
      return;
    }
    {
      FrontOwner owner;
      result = showFileDialog(owner.window(), request);
    }
    CoUninitialize();
  }).join();
  return result;
}

}  // namespace skid::shell::win32
