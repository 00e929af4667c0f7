// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/json.h"

#include "base/error_test_support.h"

#include <gtest/gtest.h>

namespace skid {
namespace {

struct Rec {
  std::string name;
  std::int64_t id = 0;
  std::optional<std::int64_t> def;
  std::vector<std::string> tags;
};

Error decodeJSON(const Json& v, Rec& r) {
  if (Error e = expectObject(v, "record")) return e;
  if (Error e = field(v, "name", r.name)) return e;
  if (Error e = field(v, "id", r.id)) return e;
  if (Error e = field(v, "default_id", r.def)) return e;
  return field(v, "tags", r.tags);
}

Result<Rec> decodeText(std::string_view text) {
  auto j = parseJSON(text);
  if (!j) return failure(j.error());
  Rec r;
  if (Error e = decodeJSON(*j, r)) return failure(e);
  return r;
}

TEST(JSON, DecodesLikeTheService) {
  auto r = decodeText(R"({"NAME":"Ann","id":7,"extra":{"x":1},"tags":["a","b"],"default_id":null})");
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->name, "Ann");
  EXPECT_EQ(r->id, 7);
  EXPECT_FALSE(r->def);
  EXPECT_EQ(r->tags, (std::vector<std::string>{"a", "b"}));

  // Several spellings of one key: the last one in the document wins.
  EXPECT_EQ(decodeText(R"({"name":"a","Name":"b"})")->name, "b");
  EXPECT_EQ(decodeText(R"({"name":null})")->name, "");
  EXPECT_EQ(decodeText("null")->name, "");
}

TEST(JSON, WrongTypesAreErrors) {
  const char* bad[] = {
      R"({"id":"7"})",   R"({"id":1.5})",  R"({"id":1e3})", R"({"id":9223372036854775808})",
      R"({"name":5})",   R"({"tags":"a"})", R"([1,2])",     R"({"id":1} trailing)",
      "",                R"({"name":"x")",
  };
  for (const char* text : bad) EXPECT_FALSE(decodeText(text)) << text;
  EXPECT_EQ(decodeText(R"({"id":-9223372036854775808})")->id, INT64_MIN);
}

TEST(JSON, EncodesCompactWithHTMLEscapes) {
  Json j;
  j["nickname"] = "<b>&</b>";
  j["game_account_id"] = 42;
  j["line"] = "a\u2028b\n";
  j["bad"] = std::string("x\xff\xc3y\xe2\x80");
  j["replacement"] = "\xef\xbf\xbd";  // a valid U+FFFD stays as it is
  j["k\xfe"] = Json::array({"\xc0\xaf", 1});
  EXPECT_EQ(encodeJSON(j),
            R"({"nickname":"\u003cb\u003e\u0026\u003c/b\u003e","game_account_id":42,"line":"a\u2028b\n",)"
            R"("bad":"x\ufffd\ufffdy\ufffd\ufffd","replacement":")" "\xef\xbf\xbd" R"(","k\ufffd":["\ufffd\ufffd",1]})");
}

// Arrays and objects nested n deep around one value.
std::string nested(size_t n, bool objects) {
  std::string open, close;
  for (size_t i = 0; i < n; ++i) {
    open += objects ? "{\"k\":" : "[";
    close += objects ? "}" : "]";
  }
  return open + "1" + close;
}

TEST(JSON, NestingDeeperThanGoAllowsIsRefused) {
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    auto deepest = parseJSON(nested(maxJSONDepth, objects));
    ASSERT_THAT(deepest, IsOk());
    // Copying and writing the deepest document that is taken stay within a stack.
    const Json copy = *deepest;
    EXPECT_EQ(encodeJSON(copy).size(), nested(maxJSONDepth, objects).size());

    for (size_t n : {size_t(maxJSONDepth) + 1, size_t(1) << 20}) {
      auto deeper = parseJSON(nested(n, objects));
      ASSERT_FALSE(deeper) << n;
      EXPECT_THAT(deeper, ErrorIs("json: exceeded max depth"));
    }
  }
}

}  // namespace
}  // namespace skid
