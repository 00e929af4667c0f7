// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One owned reference to a COM object: released when the owner goes, handed
// on by moving, never copied (a second reference is an explicit query).
//
//   ComPtr<T> p(raw)      takes over a reference the caller holds (a new
//                          object, or one a getter handed out)
//   ComPtr<T>::share(raw) a reference of its own to an object someone else
//                          holds (an argument the runtime lends a callback)
//   p.get()               the object, still owned here
//   p.put()               for a getter's out-parameter: drops what p held
//                          and lets the getter store a new reference
//   p.query<U>()          another interface of the object (QueryInterface),
//                          owned by the result; empty when it has none
//   p.detach()            gives the reference up to the caller
//   p.reset()             releases it now
#include <windows.h>

#include <utility>

namespace skid::shell::win32 {

// The interface id QueryInterface takes for U; each interface we query
// names its own beside its declaration (webview2_com.h).
template <class U>
const GUID& interfaceId();
template <>
inline const GUID& interfaceId<IUnknown>() { return IID_IUnknown; }

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* owned) : p_(owned) {}
  ComPtr(ComPtr&& other) noexcept : p_(other.detach()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = other.detach();
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  static ComPtr share(T* lent) {
    if (lent) lent->AddRef();
    return ComPtr(lent);
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  T** put() {
    reset();
    return &p_;
  }
  T* detach() { return std::exchange(p_, nullptr); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }

  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> out;
    if (p_ && FAILED(p_->QueryInterface(interfaceId<U>(), reinterpret_cast<void**>(out.put())))) out.detach();
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace skid::shell::win32
