// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/com_object.h"

#include <memory>

#include <gtest/gtest.h>

namespace skid::shell::win32 {
namespace {

// Drives two COM objects through raw pointers and HRESULTs. A completion handler is queried,
// invoked and released until a weak pointer shows that its callback is gone; an options object is
// read through getters whose strings the test frees. No smart pointer holds either object, so each
// test balances its references by hand.
TEST(ComObject, AnswersForItsInterfaceAndGoesWithTheLastReference) {
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  HRESULT seen = 0;
  auto* handler = new ControllerCompleted([&seen, alive](HRESULT hr, wv2::ICoreWebView2Controller*) {
    seen = hr;
    return S_OK;
  });
  // The callback's copy is now the only strong one, so watch expires just when the handler
  // destroys its callback.
  alive.reset();

  void* out = nullptr;
  ASSERT_EQ(handler->QueryInterface(wv2::IID_ControllerCompleted, &out), S_OK);
  EXPECT_EQ(out, static_cast<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*>(handler));
  ASSERT_EQ(handler->QueryInterface(IID_IUnknown, &out), S_OK);
  // Another handler's id is not ours: the runtime must not take one for the other.
  out = handler;
  // out was set non-null just before, so the null below shows that a failed query clears it.
  EXPECT_EQ(handler->QueryInterface(wv2::IID_EnvironmentCompleted, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(handler->QueryInterface(wv2::IID_ControllerCompleted, nullptr), E_POINTER);

  EXPECT_EQ(handler->Invoke(E_ABORT, nullptr), S_OK);
  EXPECT_EQ(seen, E_ABORT);

  // Made with one reference, two more from QueryInterface.
  EXPECT_EQ(handler->Release(), 2u);
  EXPECT_EQ(handler->Release(), 1u);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(handler->Release(), 0u);
  EXPECT_TRUE(watch.expired());
}

TEST(EnvironmentOptions, HandsOutCopiesTheCallerFrees) {
  auto* options = new EnvironmentOptions(L"86.0.616.0");
  LPWSTR v = nullptr;
  ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&v), S_OK);
  EXPECT_STREQ(v, L"86.0.616.0");
  CoTaskMemFree(v);
  // Never set here, yet the getter hands out an empty string rather than null.
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&v), S_OK);
  EXPECT_STREQ(v, L"");
  CoTaskMemFree(v);
  options->put_Language(L"de-DE");
  ASSERT_EQ(options->get_Language(&v), S_OK);
  EXPECT_STREQ(v, L"de-DE");
  CoTaskMemFree(v);
  EXPECT_EQ(options->get_Language(nullptr), E_POINTER);
  options->Release();
}

}  // namespace
}  // namespace skid::shell::win32
