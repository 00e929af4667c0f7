// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/win32/com_ptr.h"

#include <gtest/gtest.h>

#include "shell/win32/com_object.h"

namespace skid::shell::win32 {
namespace {

struct IThing : IUnknown {
  virtual int STDMETHODCALLTYPE value() = 0;
};
struct IOther : IUnknown {};
constexpr GUID kThingId = {0x3f1d6a52, 0x7b0e, 0x4c41, {0x9a, 0x1c, 0x52, 0x6e, 0x0d, 0x44, 0x8f, 0x10}};
constexpr GUID kOtherId = {0x3f1d6a52, 0x7b0e, 0x4c41, {0x9a, 0x1c, 0x52, 0x6e, 0x0d, 0x44, 0x8f, 0x11}};

}  // namespace

template <>
const GUID& interfaceId<IThing>() { return kThingId; }
template <>
const GUID& interfaceId<IOther>() { return kOtherId; }

namespace {

// Counts its references as they go: the tests read how many are left.
class Thing final : public ComObject<IThing, kThingId> {
 public:
  explicit Thing(int* gone) : gone_(gone) {}
  ~Thing() override { ++*gone_; }
  int STDMETHODCALLTYPE value() override { return 42; }
  ULONG refs() {
    AddRef();
    return Release();
  }

 private:
  int* gone_;
};

TEST(ComPtr, OwnsOneReferenceAndReleasesItOnce) {
  int gone = 0;
  auto* raw = new Thing(&gone);
  {
    ComPtr<Thing> a(raw);
    EXPECT_EQ(raw->refs(), 1u);
    ComPtr<Thing> b(std::move(a));  // moved, not shared: still one reference
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(raw->refs(), 1u);
    ComPtr<Thing> c = ComPtr<Thing>::share(raw);  // a lent pointer gets a reference of its own
    EXPECT_EQ(raw->refs(), 2u);
    c = std::move(b);  // c's old reference goes, b's comes
    EXPECT_EQ(raw->refs(), 1u);
    EXPECT_EQ(gone, 0);
  }
  EXPECT_EQ(gone, 1);
}

TEST(ComPtr, PutReleasesWhatItHeldBeforeAGetterStoresANewOne) {
  int gone = 0;
  ComPtr<IThing> p(new Thing(&gone));
  IThing** out = p.put();
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(*out, nullptr);
  *out = new Thing(&gone);  // as a getter hands one out
  EXPECT_EQ(p->value(), 42);
  p.reset();
  EXPECT_EQ(gone, 2);
}

TEST(ComPtr, DetachHandsTheReferenceToTheCaller) {
  int gone = 0;
  ComPtr<Thing> p(new Thing(&gone));
  Thing* raw = p.detach();
  EXPECT_FALSE(p);
  EXPECT_EQ(raw->refs(), 1u);
  EXPECT_EQ(gone, 0);
  raw->Release();
  EXPECT_EQ(gone, 1);
}

TEST(ComPtr, QueryOwnsTheInterfaceItFindsAndIsEmptyForOneTheObjectLacks) {
  int gone = 0;
  auto* raw = new Thing(&gone);
  ComPtr<IUnknown> unknown(static_cast<IThing*>(raw));
  {
    ComPtr<IThing> thing = unknown.query<IThing>();
    ASSERT_TRUE(thing);
    EXPECT_EQ(thing->value(), 42);
    EXPECT_EQ(raw->refs(), 2u);
    EXPECT_FALSE(unknown.query<IOther>());
    EXPECT_EQ(raw->refs(), 2u);
  }
  EXPECT_EQ(raw->refs(), 1u);
  EXPECT_FALSE(ComPtr<IUnknown>().query<IThing>());
  unknown.reset();
  EXPECT_EQ(gone, 1);
}

}  // namespace
}  // namespace skid::shell::win32
