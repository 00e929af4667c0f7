// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/hash.h"

#include <gtest/gtest.h>

namespace skid {
namespace {

TEST(Digest, KnownValues) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Digest d = Digest::sha256();
  d.update("a");
  d.update("bc");
  EXPECT_EQ(d.hex(), sha256Hex("abc")) << "pieces digest like the whole";
  Digest s = Digest::sha1();
  s.update("abc");
  EXPECT_EQ(s.hex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(randomBytes(32).size(), 32u);
  EXPECT_NE(randomBytes(16), randomBytes(16));
}

}  // namespace
}  // namespace skid
