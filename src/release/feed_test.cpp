// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "file_host.h"
#include "platform/http.h"
#include "release/feed_internal.h"
#include "release/release.h"
#include "base/error_test_support.h"

namespace skid::release {
namespace {

// Sixty-four characters, all hex digits: exactly what feedRelease demands of a digest. The
// upper-case twin passes the same check and must come out equal to this one, since the digest is
// lowered before it is stored.
const std::string kSum(64, 'a');
const std::string kSumUpper(64, 'A');

// Every argument goes into the JSON as it stands. The size is a string without added quotes, so a
// case can pass 0, -3 or a quoted "5"; a name with quotes or line breaks must arrive already
// escaped for JSON.
std::string fileJSON(const std::string& name, const std::string& key, const std::string& size, const std::string& sum) {
  return R"({"name":")" + name + R"(","key":")" + key + R"(","size":)" + size + R"(,"sha256":")" + sum + "\"}";
}

// Runs whole feed reads over HTTP against a local host that belongs to the single test. No
// signature file is put beside the feed, and the public key and the seen path are left to
// Manifest's defaults.
class Feed : public ::testing::Test {
 protected:
  testing::FileHost host;
  // Puts the body under one fixed path and reads it back through Manifest. Tests that call this in
  // a loop count on each new body and status taking the place of the last one.
  Result<Release> read(const std::string& body, int status = 200, const std::string& base = "http://files.test/rel") {
    host.put("/latest-windows.json", body, status);
    return Manifest(Context(), host.url("/latest-windows.json"), base);
  }
};

TEST_F(Feed, ReadsTheLatestRelease) {
  // The keys "FILES", "Name", "KEY" and "SHA256" differ in case from those the decoder asks for,
  // while "notes" and "extra" are unknown to it. Neither may fail the read, so a feed can gain
  // fields without shutting out this reader.
  auto rel = read(R"({"version":"1.3.0","notes":"ignored","FILES":[)" +
                  fileJSON("skid-windows-patch-v1.3.0.zip", "v1.3.0/skid-windows-patch-v1.3.0.zip", "1234", kSumUpper) +
                  "," + R"({"Name":"Skid-LAN-CE-Launcher-1.3.0-windows-x64-setup.exe","KEY":"v1.3.0/setup.exe","Size":99,"SHA256":")" +
                  kSum + R"(","extra":[1,2]})" + "]}");
  ASSERT_THAT(rel, IsOk());
  EXPECT_EQ(rel->Tag, "v1.3.0");
  EXPECT_EQ(rel->Version(), "1.3.0");
  ASSERT_EQ(rel->Assets.size(), 2u);
  // The address is the base, one slash and the entry's key; the name plays no part in it.
  EXPECT_EQ(rel->Assets[0], (Asset{"skid-windows-patch-v1.3.0.zip",
                                   "http://files.test/rel/v1.3.0/skid-windows-patch-v1.3.0.zip", 1234, kSum}))
      << "an upper-case digest is kept in lower case";
  EXPECT_EQ(rel->Assets[1].Name, "Skid-LAN-CE-Launcher-1.3.0-windows-x64-setup.exe") << "keys match in any letter case";
  EXPECT_EQ(rel->Assets[1].URL, "http://files.test/rel/v1.3.0/setup.exe");
  // The wanted name is built from the tag, "v" included: "skid-windows-patch-" + "v1.3.0" +
  // ".zip".
  auto patch = rel->WindowsPatch();
  ASSERT_TRUE(patch);
  EXPECT_EQ(patch->Name, "skid-windows-patch-v1.3.0.zip");
  // Offer gives the version without the tag's "v", because v1.3.0 is newer than 1.2.0 and the
  // address isn't empty.
  EXPECT_EQ(rel->Offer(patch->URL, "1.2.0"), "1.3.0");
}

TEST_F(Feed, TrailingSlashesOfTheBaseAreDropped) {
  std::string doc = R"({"version":"1.0.0","files":[)" + fileJSON("a.zip", "dir/a.zip", "1", kSum) + "]}";
  for (std::string base : {"http://h/x", "http://h/x/", "http://h/x///"}) {
    auto rel = read(doc, 200, base);
    ASSERT_THAT(rel, IsOk());
    EXPECT_EQ(rel->Assets.at(0).URL, "http://h/x/dir/a.zip") << base;
  }
}

// Only the version is required. With no files the release is still valid, and the search for the
// patch finds nothing rather than failing.
TEST_F(Feed, AnEmptyFileListGivesNoAssets) {
  auto rel = read(R"({"version":"1.3.0","files":[]})");
  ASSERT_THAT(rel, IsOk());
  EXPECT_TRUE(rel->Assets.empty());
  EXPECT_FALSE(rel->WindowsPatch());
}

TEST_F(Feed, BadFeedsFailWithThePartsTexts) {
  // Placed before two bad entries in one case below: a valid file doesn't save the feed, and the
  // error names the first bad one.
  const std::string good = fileJSON("good.zip", "k", "5", kSum);
  // A null document decodes to an empty feed, hence "no version" instead of a decoding error. In
  // the same way a missing size stays at its default 0 and is refused like a written zero. The
  // line break case carries a JSON escape, which is decoded to a real line break, refused by the
  // version check and escaped again by %q in the message.
  struct Case {
    std::string what, body;
    int status;
    std::string want;  // empty: a JSON decoding error
  } cases[] = {
      {"not found", "{}", 404, "release check answered HTTP 404"},
      {"server error", "{}", 500, "release check answered HTTP 500"},
      {"no version", R"({"files":[]})", 200, "release check: no version"},
      {"empty version", R"({"version":"","files":[]})", 200, "release check: no version"},
      {"version with a line break", R"({"version":"1.0\nsave.dat","files":[]})", 200,
       R"(release check: bad version "1.0\nsave.dat")"},
      {"version with a separator", R"({"version":"1.0/../x","files":[]})", 200,
       R"(release check: bad version "1.0/../x")"},
      {"version with a space", R"({"version":"1.0 beta","files":[]})", 200, R"(release check: bad version "1.0 beta")"},
      {"null document", "null", 200, "release check: no version"},
      {"short digest", R"({"version":"1","files":[)" + fileJSON("a.zip", "k", "5", kSum.substr(1)) + "]}", 200,
       R"(release check: bad entry for "a.zip")"},
      {"long digest", R"({"version":"1","files":[)" + fileJSON("a.zip", "k", "5", kSum + "a") + "]}", 200,
       R"(release check: bad entry for "a.zip")"},
      {"digest not hex", R"({"version":"1","files":[)" + fileJSON("a.zip", "k", "5", std::string(64, 'g')) + "]}", 200,
       R"(release check: bad entry for "a.zip")"},
      {"no name", R"({"version":"1","files":[)" + fileJSON("", "k", "5", kSum) + "]}", 200,
       R"(release check: bad entry for "")"},
      {"no key", R"({"version":"1","files":[)" + fileJSON("a.zip", "", "5", kSum) + "]}", 200,
       R"(release check: bad entry for "a.zip")"},
      {"size zero", R"({"version":"1","files":[)" + fileJSON("a.zip", "k", "0", kSum) + "]}", 200,
       R"(release check: bad entry for "a.zip")"},
      {"negative size", R"({"version":"1","files":[)" + fileJSON("a.zip", "k", "-3", kSum) + "]}", 200,
       R"(release check: bad entry for "a.zip")"},
      {"missing size", R"({"version":"1","files":[{"name":"a.zip","key":"k","sha256":")" + kSum + "\"}]}", 200,
       R"(release check: bad entry for "a.zip")"},
      {"name quoted", R"({"version":"1","files":[)" + fileJSON("a\\\"b\\n", "k", "0", kSum) + "]}", 200,
       R"(release check: bad entry for "a\"b\n")"},
      {"first bad entry ends the read", R"({"version":"1","files":[)" + good + "," + fileJSON("bad1", "", "5", kSum) +
                                            "," + fileJSON("bad2", "k", "0", kSum) + "]}",
       200, R"(release check: bad entry for "bad1")"},
      {"not JSON", "<html>hello</html>", 200, ""},
      {"truncated JSON", R"({"version":"1.3.0","files":[)", 200, ""},
      {"a list", R"([{"version":"1.3.0"}])", 200, ""},
      {"version a number", R"({"version":130})", 200, ""},
      {"files an object", R"({"version":"1.3.0","files":{}})", 200, ""},
      {"size a text", R"({"version":"1","files":[)" + fileJSON("a.zip", "k", "\"5\"", kSum) + "]}", 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto rel = read(c.body, c.status);
    // A failed assertion here leaves the whole test, so the cases after it don't run; the trace
    // above tells which one it was.
    ASSERT_FALSE(rel);
    if (!c.want.empty()) {
      EXPECT_THAT(rel, ErrorIs(c.want));
    } else {
      // The decoder's wording isn't pinned down here. It is enough that the error carries no
      // release check prefix and doesn't pass for a failed connection, as the host did answer.
      EXPECT_FALSE(rel.error().text().starts_with("release check")) << rel.error().text();
      EXPECT_FALSE(http::isTransportError(rel.error()));
    }
  }
}

TEST_F(Feed, DecodingErrorComesBackUnchanged) {
  auto rel = read("not json");
  ASSERT_FALSE(rel);
  // Parsing the same text directly gives the expected message, so the test holds when the parser's
  // wording changes but fails if Manifest adds words of its own.
  EXPECT_THAT(rel, ErrorIs(parseJSON("not json").error().text()));
}

TEST_F(Feed, TransportErrorsComeBackUnchanged) {
  // Needs nothing to be listening on port 9 of this machine. The base is never used, since the
  // read fails before there is a document.
  auto rel = Manifest(Context(), "http://127.0.0.1:9/latest-windows.json", "http://h");
  ASSERT_FALSE(rel);
  EXPECT_TRUE(http::isTransportError(rel.error())) << rel.error().text();

  // Cancelled before the request starts, with a valid feed in place, so that the cancelled context
  // is the only reason left for the failure.
  auto [ctx, cancel] = WithCancel(Context());
  cancel();
  host.put("/f.json", R"({"version":"1.0.0"})");
  rel = Manifest(ctx, host.url("/f.json"), "http://h");
  ASSERT_FALSE(rel);
  EXPECT_THAT(rel, ErrorIs(ErrCanceled));
}

// "v" is a letter the version check allows, so the feed is accepted and the tag gets a second one.
// Version() drops one "v" and parse drops one too; what is left, "v1.3.0", doesn't start with a
// digit and so can't be compared.
TEST_F(Feed, AVersionWithALeadingVGivesATagWithTwo) {
  auto rel = read(R"({"version":"v1.3.0"})");
  ASSERT_THAT(rel, IsOk());
  EXPECT_EQ(rel->Tag, "vv1.3.0");
  EXPECT_EQ(rel->Version(), "v1.3.0");
  EXPECT_EQ(rel->Offer("http://h/a", "1.2.0"), "") << "no version in the tag: nothing over an installed one";
  EXPECT_EQ(rel->Offer("http://h/a", ""), "v1.3.0") << "nothing installed: always offered";
}

TEST(Versions, NewerPairs) {
  struct Case {
    const char *a, *b;
    bool want;
  } cases[] = {
      {"v1.10.0", "1.9.0", true},   {"v1.2.0", "1.2.0-beta", true}, {"v1.2.0-rc1", "1.2.0", false},
      {"v1.2.0", "1.2.0", false},   {"v1.2", "1.1.0", false},       {"1.9.0", "v1.10.0", false},
      {"1.2.0-beta", "v1.2.0", false}, {"2.0.0", "1.99.99", true},  {"1.0.1", "1.0.0", true},
      {"1.0.0", "1.0.1", false},    {"1.2.3", "", false},           {"", "1.2.3", false},
      {"vv1.3.0", "1.2.0", false},  {"1.2.3x", "1.2.2", true},      {"1.2.3", "1.2.3-x", true},
      {"1.2.3-a", "1.2.3-b", false}, {"1.2.3+dev", "1.2.3-rc", true}, {"010.0.0", "9.0.0", true},
      {"1.0.0", "1.0.0.5-x", false}, {"1.0.0-x", "1.0.0.5", false},
      {"100000000000000000000000.0.0", "99999999999999999999999.0.0", true},
      {"99999999999999999999999.0.0", "100000000000000000000000.0.0", false},
      // A fourth number counts, a missing one is 0.
      {"1.3.0.1", "1.3.0", true}, {"1.3.0", "1.3.0.1", false}, {"1.3.0.0", "1.3.0", false},
      {"1.3.1", "1.3.0.9", true}, {"1.3.0.10", "1.3.0.9", true},
      // Build metadata after "+" is no pre-release and doesn't count.
      {"1.3.0+build-1", "1.3.0-rc1", true}, {"1.3.0", "1.3.0+build-1", false}, {"1.3.0+build-1", "1.3.0", false},
      {"1.3.0-rc2+build-1", "1.3.0-rc1", true},
      // Pre-releases in order: identifiers left to right, numbers as numbers.
      {"1.3.0-rc2", "1.3.0-rc1", true}, {"1.3.0-rc10", "1.3.0-rc9", true}, {"1.3.0-rc9", "1.3.0-rc10", false},
      {"1.3.0-rc", "1.3.0-beta", true}, {"1.3.0-beta.2", "1.3.0-beta.1", true}, {"1.3.0-beta.10", "1.3.0-beta.9", true},
      {"1.3.0-beta.1", "1.3.0-beta", true}, {"1.3.0-beta", "1.3.0-2", true}, {"1.3.0-rc.1", "1.3.0-rc1", false},
  };
  // False alone doesn't mean older, which is why several pairs stand in the table in both orders.
  for (const auto& c : cases) EXPECT_EQ(Newer(c.a, c.b), c.want) << c.a << " over " << c.b;
}

TEST(Versions, Parse) {
  using V = VersionParts;
  struct Case {
    const char* text;
    std::optional<V> want;
  } cases[] = {
      {"1.2.3", V{{"1", "2", "3"}, {}}},
      {"v1.2.3", V{{"1", "2", "3"}, {}}},
      {"v01.002.0", V{{"1", "2", "0"}, {}}},
      {"1.2.3-beta.4", V{{"1", "2", "3"}, {"beta", "4"}}},
      {"1.2.3.4", V{{"1", "2", "3", "4"}, {}}},
      {"1.2.3.4-rc1+build-7", V{{"1", "2", "3", "4"}, {"rc1"}}},
      {"1.2.3+build-1", V{{"1", "2", "3"}, {}}},
      {"1.2.3.", V{{"1", "2", "3"}, {}}},
      {"1.2.3x", V{{"1", "2", "3"}, {}}},
      {"12.3.4", V{{"12", "3", "4"}, {}}},
      {"123", std::nullopt},
      {"1.2", std::nullopt},
      {"1.23", std::nullopt},
      {"1.2.", std::nullopt},
      {"vv1.2.3", std::nullopt},
      {"V1.2.3", std::nullopt},
      {"", std::nullopt},
      {".1.2.3", std::nullopt},
      {"1..2.3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.want) << c.text;
}

TEST(Releases, AssetByPrefixAndSuffix) {
  Release rel;
  rel.Tag = "v0.9.1";
  // Order matters, as the first match wins. After the prefix and dash come "w" in u0 and "b" in
  // u1, so both are passed over; u2 is taken before u3, which would match as well because Asset
  // doesn't look at the tag.
  rel.Assets = {
      {"Skid-LAN-CE-Launcher-windows-x64-setup.exe", "u0", 1, kSum},
      {"Skid-LAN-CE-Launcher-beta-windows-x64-setup.exe", "u1", 1, kSum},
      {"Skid-LAN-CE-Launcher-0.9.1-windows-x64-setup.exe", "u2", 1, kSum},
      {"Skid-LAN-CE-Launcher-0.9.2-windows-x64-setup.exe", "u3", 1, kSum},
      {"skid-windows-patch-V0.9.1.zip", "p0", 1, kSum},
      {"skid-windows-patch-v0.9.1.zip", "p1", 1, kSum},
  };
  auto a = rel.Asset("Skid-LAN-CE-Launcher", "-windows-x64-setup.exe");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->URL, "u2") << "the first whose name has a digit after the prefix and dash";
  EXPECT_EQ(rel.File("Skid-LAN-CE-Launcher", "-windows-x64-setup.exe").URL, "u2");
  EXPECT_FALSE(rel.Asset("Skid-LAN-CE-Launcher", "-linux.tar.gz"));
  // File turns "not found" into an empty Asset, whose empty URL makes Offer offer nothing.
  EXPECT_EQ(rel.File("Skid-LAN-CE-Launcher", "-linux.tar.gz"), Asset{});
  EXPECT_FALSE(rel.Asset("Skid-LAN-CE", "-windows-x64-setup.exe")) << "LAN follows the dash, not a digit";
  auto p = rel.WindowsPatch();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->URL, "p1") << "letter case counts";

  // "x-" is no longer than the prefix and its dash, so the length has to be checked before the
  // character behind them is read. The empty suffix matches any ending.
  Release digitOnly;
  digitOnly.Assets = {{"x-", "u", 1, kSum}, {"x-1", "v", 1, kSum}};
  EXPECT_EQ(digitOnly.File("x", "").URL, "v") << "a character must follow the dash";
}

TEST(Releases, Offer) {
  Release rel;
  rel.Tag = "v1.3.0";
  // The checks run in this order: an empty address, then a "+" in the installed version, then the
  // comparison. So 0.0.1+anything is offered nothing although it is older, while an empty
  // installed version skips the comparison and gets the offer.
  struct Case {
    const char *url, *installed, *want;
  } cases[] = {
      {"", "", ""},
      {"", "1.0.0", ""},
      {"http://h/a", "", "1.3.0"},
      {"http://h/a", "1.2.0", "1.3.0"},
      {"http://h/a", "1.3.0", ""},
      {"http://h/a", "1.4.0", ""},
      {"http://h/a", "1.3.0-beta", "1.3.0"},
      {"http://h/a", "1.2.0+dev", ""},
      {"http://h/a", "0.0.1+anything", ""},
      {"http://h/a", "unknown", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rel.Offer(c.url, c.installed), c.want) << c.url << " / " << c.installed;
}

// A replayed older feed, signed or not, never takes a player back.
TEST(Releases, NoDowngrades) {
  // The two rules differ at equality: the launcher must be strictly newer, while the patch may be
  // put over the same version again. 1.3.0+dev compares equal to 1.3.0, so it refuses the launcher
  // and lets the patch through. With nothing installed only the patch may go in.
  struct Case {
    const char *release, *installed;
    bool launcher, patch;  // whether each may replace what is installed
  } cases[] = {
      {"v1.3.0", "1.2.9", true, true},
      {"v1.10.0", "1.9.0", true, true},
      {"v1.3.0", "1.3.0-rc1", true, true},
      {"v1.3.0", "1.3.0", false, true},
      {"v1.3.0-rc1", "1.3.0", false, false},
      {"v1.2.0", "1.3.0", false, false},
      {"v1.2.0", "1.3.0+dev", false, false},
      {"v1.3.0", "1.3.0+dev", false, true},
      {"v1.3.0", "", false, true},
      {"v1.3.0.1", "1.3.0", true, true},
      {"v1.3.0", "1.3.0.1", false, false},
      {"v1.3.0-rc2", "1.3.0-rc1", true, true},
      {"v1.3.0-rc1", "1.3.0-rc2", false, false},
      // A version that doesn't parse is no older only when it is the same.
      {"v1.3.0", "unknown", false, false},
      {"vunknown", "unknown", false, true},
      // The feed's version "v1.4.0" (a tag with two) is the patch's version 1.4.0.
      {"vv1.4.0", "1.3.0", false, true},
  };
  for (const auto& c : cases) {
    // No assets are needed, as both decisions rest on the tag and the installed version.
    Release rel{c.release, {}};
    // Both functions return an Error, and an empty one means the upgrade may go ahead, hence the
    // negation.
    EXPECT_EQ(!LauncherUpgrade(rel, c.installed), c.launcher) << c.release << " over " << c.installed;
    EXPECT_EQ(!PatchUpgrade(rel, c.installed), c.patch) << c.release << " over " << c.installed;
  }
  // The messages name the release by its version, without the tag's "v".
  EXPECT_EQ(LauncherUpgrade(Release{"v1.2.0", {}}, "1.3.0").text(),
            "the latest release's launcher 1.2.0 isn't newer than this one (1.3.0)");
  EXPECT_EQ(PatchUpgrade(Release{"v1.2.0", {}}, "1.3.0").text(),
            "the latest Windows Patch release 1.2.0 is older than the installed 1.3.0");
}

}  // namespace
}  // namespace skid::release
