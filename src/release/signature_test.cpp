// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The publisher's signature over the feed, against signatures Debian's
// minisign made for this build (testing/make-signature-fixtures).
#include <gtest/gtest.h>

#include <filesystem>

#include "base/fsio.h"
#include "base/error_test_support.h"
#include "base/tempdir.h"
#include "file_host.h"
#include "release/release.h"
#include "release/feed_stamp.h"
#include "release/signature.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace skid::release {
namespace {

std::string fixture(const std::string& name) {
  auto text = fsio::readFile(std::string(SKID_SIGNATURE_FIXTURES) + "/" + name);
  EXPECT_THAT(text, IsOk()) << name;
  return text ? *text : "";
}

std::string line(const std::string& text, size_t n) {
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

class Signature : public ::testing::Test {
 protected:
  std::string feed = fixture("feed.json");
  std::string prehashed = fixture("prehashed.minisig");
  std::string legacy = fixture("legacy.minisig");
  PublicKey key = parsePublicKey(fixture("release.line")).value();
  PublicKey other = parsePublicKey(fixture("other.pub")).value();
};

TEST_F(Signature, ReadsMinisignPublicKeys) {
  struct Case {
    std::string what, text;
    bool ok;
  } cases[] = {
      {"the base64 line", fixture("release.line"), true},
      {"a whole .pub file", fixture("release.pub"), true},
      {"the line with a line break", fixture("release.line") + "\n", true},
      {"empty", "", false},
      {"not base64 of a key", "RWQzb1RMOEVBtNDD", false},
      {"a signature line", line(prehashed, 1), false},
      {"another algorithm", replaced(fixture("release.line"), "RW", "RU"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(parsePublicKey(c.text).has_value(), c.ok) << c.what;
  EXPECT_EQ(parsePublicKey(fixture("release.pub"))->key, key.key);
  EXPECT_NE(other.id, key.id);
}

TEST_F(Signature, OnlyTheKeysSignatureOverTheExactBytesVerifies) {
  PublicKey otherIdOurKey{other.id, key.key};
  std::string changedByte = replaced(feed, "1.3.0\"", "1.3.1\"");
  struct Case {
    std::string what, data, sig;
    PublicKey key;
    std::string want;  // empty: verifies
  } cases[] = {
      {"prehashed (BLAKE2b-512)", feed, prehashed, key, ""},
      {"Windows line ends", feed, crlf(prehashed), key, ""},
      {"another untrusted comment", feed, replaced(prehashed, "signature from", "anything at all"), key, ""},
      {"lines after the four", feed, prehashed + "anything\nat all\n", key, ""},
      {"legacy (over the bytes themselves)", feed, legacy, key, "a legacy signature; only prehashed signatures are taken"},
      {"one byte of the feed changed", changedByte, prehashed, key, "the signature doesn't match"},
      {"a byte added", feed + " ", prehashed, key, "the signature doesn't match"},
      {"signed by another key", feed, fixture("other.minisig"), key, "signed by another key"},
      {"another key's signature under our key's id", feed, fixture("other.minisig"), otherIdOurKey,
       "the signature doesn't match"},
      {"a prehashed signature claiming the legacy form", feed, replaced(prehashed, "\nRU", "\nRW"), key,
       "a legacy signature; only prehashed signatures are taken"},
      {"a changed trusted comment", feed, replaced(prehashed, "version:1.3.0", "version:9.9.9"), key,
       "the trusted comment's signature doesn't match"},
      {"no trusted comment", feed, prehashed.substr(0, prehashed.find("trusted comment:", 10)), key,
       "not a minisign signature"},
      {"missing", feed, "", key, "not a minisign signature"},
      {"truncated", feed, prehashed.substr(0, prehashed.size() / 2), key, "not a minisign signature"},
      {"signature line cut short", feed, replaced(prehashed, line(prehashed, 1), line(prehashed, 1).substr(0, 60)),
       key, "not a minisign signature"},
      {"an HTML error page", feed, "<html><body>Not Found</body></html>\n", key, "not a minisign signature"},
      {"larger than 4 KiB", feed, prehashed + std::string(maxSignatureFile, '\n'), key, "not a minisign signature"},
  };
  for (const auto& c : cases) {
    auto got = verifySignature(c.data, c.sig, c.key);
    if (c.want.empty()) {
      EXPECT_THAT(got, IsOk()) << c.what;
    } else {
      ASSERT_FALSE(got) << c.what;
      EXPECT_THAT(got, ErrorIs(c.want)) << c.what;
    }
  }
  EXPECT_EQ(verifySignature(feed, prehashed, key).value_or(""),
            "timestamp:1700000000 file:latest-windows.json version:1.3.0");
}

class SignedFeed : public Signature {
 protected:
  testing::FileHost host;
  Result<Release> read(const std::string& publicKey) {
    host.put("/latest-windows.json", feed);
    return Manifest(Context(), host.url("/latest-windows.json"), "http://files.test", publicKey);
  }
};

TEST_F(SignedFeed, ASignedFeedIsReadWithItsKey) {
  host.put("/latest-windows.json.minisig", prehashed);
  auto rel = read(fixture("release.line"));
  ASSERT_THAT(rel, IsOk());
  EXPECT_EQ(rel->Tag, "v1.3.0");
  ASSERT_EQ(rel->Assets.size(), 1u);
  EXPECT_EQ(rel->Assets[0].URL, "http://files.test/v1.3.0/skid-windows-patch-v1.3.0.zip");
}

TEST_F(SignedFeed, WithoutAKeyNoSignatureIsAskedFor) {
  auto rel = read("");
  ASSERT_THAT(rel, IsOk());
  EXPECT_EQ(host.hits("/latest-windows.json.minisig"), 0);
}

TEST_F(SignedFeed, AFeedWithoutItsKeysSignatureIsRefused) {
  struct Case {
    std::string what, sig;
    int status;
    std::string key, want;
  } cases[] = {
      {"no signature", "", 404, fixture("release.line"), "release check: the feed's signature answered HTTP 404"},
      {"another key's", fixture("other.minisig"), 200, fixture("release.line"),
       "release check: the feed's signature doesn't verify (signed by another key)"},
      {"truncated", prehashed.substr(0, 80), 200, fixture("release.line"),
       "release check: the feed's signature doesn't verify (not a minisign signature)"},
      {"a broken built-in key", prehashed, 200, "RWnot-a-key",
       "release check: the built-in release key is unusable: not a minisign public key"},
  };
  for (const auto& c : cases) {
    host.put("/latest-windows.json.minisig", c.sig, c.status);
    auto rel = read(c.key);
    ASSERT_FALSE(rel) << c.what;
    EXPECT_THAT(rel, ErrorIs(c.want)) << c.what;
  }
  // One byte of the feed changed after signing.
  host.put("/latest-windows.json.minisig", prehashed);
  host.put("/latest-windows.json", replaced(feed, "1234", "1235"));
  auto rel = Manifest(Context(), host.url("/latest-windows.json"), "http://files.test", fixture("release.line"));
  ASSERT_FALSE(rel);
  EXPECT_THAT(rel, ErrorIs("release check: the feed's signature doesn't verify (the signature doesn't match)"));
}

TEST_F(SignedFeed, TheTrustedCommentMustNameThisFileAndVersion) {
  struct Case {
    std::string what, sig, want;
  } cases[] = {
      {"minisign's own comment", "default.minisig",
       "release check: the feed's signature isn't for latest-windows.json (it names \"feed.json\")"},
      {"another file", "otherfile.minisig",
       "release check: the feed's signature isn't for latest-windows.json (it names \"latest-linux.json\")"},
      {"another version", "otherversion.minisig",
       "release check: the feed's signature is for version \"1.2.0\", not \"1.3.0\""},
      {"no time", "notime.minisig", "release check: the feed's signature has no timestamp"},
  };
  for (const auto& c : cases) {
    host.put("/latest-windows.json.minisig", fixture(c.sig));
    auto rel = read(fixture("release.line"));
    ASSERT_FALSE(rel) << c.what;
    EXPECT_THAT(rel, ErrorIs(c.want)) << c.what;
  }
}

// The comment read on its own: fields in any order, tabs or spaces between
// them, and none given twice.
TEST(FeedStamps, ReadFromTheTrustedComment) {
  struct Case {
    std::string comment;
    bool ok;
    std::string timestamp;
  } cases[] = {
      {"timestamp:1700000000\tfile:latest-windows.json\tversion:1.3.0", true, "1700000000"},
      {"version:1.3.0 file:latest-windows.json timestamp:0001700000000 hashed", true, "1700000000"},
      {"timestamp:1700000000 file:latest-windows.json version:1.3.0 version:1.4.0", false, ""},
      {"timestamp:1700000000 file:latest-windows.json file:x version:1.3.0", false, ""},
      {"timestamp:17000x0000 file:latest-windows.json version:1.3.0", false, ""},
      {"timestamp: file:latest-windows.json version:1.3.0", false, ""},
      {"timestamp:1700000000 file:latest-windows.json version:1.3.0.1", false, ""},
      {"timestamp:1700000000 file:./latest-windows.json version:1.3.0", false, ""},
  };
  for (const auto& c : cases) {
    auto stamp = feedStamp(c.comment, "1.3.0");
    EXPECT_EQ(stamp.has_value(), c.ok) << c.comment;
    if (stamp) EXPECT_EQ(stamp->timestamp, c.timestamp) << c.comment;
  }
}

class RememberedFeed : public SignedFeed {
 protected:
  TempDir dir = TempDir::make("", "skid-feed-seen-*").value();
  std::string seen = fsio::fromPath(dir.path() / "data" / "release-feed.txt");
  Result<Release> serve(const std::string& body, const std::string& sig) {
    host.put("/latest-windows.json", body);
    host.put("/latest-windows.json.minisig", fixture(sig));
    return Manifest(Context(), host.url("/latest-windows.json"), "http://files.test", fixture("release.line"), seen);
  }
};

TEST_F(RememberedFeed, AnOlderFeedServedAgainIsRefused) {
  auto first = serve(feed, "prehashed.minisig");
  ASSERT_THAT(first, IsOk());
  EXPECT_EQ(fsio::readFile(seen).value_or(""), "1.3.0\n1700000000\n") << "the folder is made, the stamp written";
  ASSERT_TRUE(serve(feed, "prehashed.minisig")) << "the same feed again";
  std::string newer = fixture("newer.json");
  ASSERT_TRUE(serve(newer, "newer.minisig"));
  EXPECT_EQ(fsio::readFile(seen).value_or(""), "1.3.1\n1700000100\n");

  struct Case {
    std::string what, body, sig, want;
  } cases[] = {
      {"the older version", feed, "prehashed.minisig",
       "release check: the feed of 1.3.0 signed at 1700000000 is older than the feed of 1.3.1 signed at 1700000100 "
       "already taken"},
      {"the same version signed earlier", newer, "newer-early.minisig",
       "release check: the feed of 1.3.1 signed at 1699999900 is older than the feed of 1.3.1 signed at 1700000100 "
       "already taken"},
  };
  for (const auto& c : cases) {
    auto rel = serve(c.body, c.sig);
    ASSERT_FALSE(rel) << c.what;
    EXPECT_THAT(rel, ErrorIs(c.want)) << c.what;
  }
  EXPECT_EQ(fsio::readFile(seen).value_or(""), "1.3.1\n1700000100\n") << "a refused feed changes nothing";
}

TEST_F(RememberedFeed, TheMemoryIsReadLeniently) {
  ASSERT_FALSE(fsio::mkdirAll(dir.path() / "data", std::filesystem::perms::owner_all));
  struct Case {
    std::string what, text;
    FeedStamp want;
  } cases[] = {
      {"missing", "", {}},
      {"Windows line ends", "1.3.1\r\n1700000100\r\n", {"1.3.1", "1700000100"}},
      {"no line break at the end", "1.3.1\n1700000100", {"1.3.1", "1700000100"}},
      {"a version alone", "1.3.1\n", {"1.3.1", ""}},
      {"not a version", "garbage\n1700000100\n", {"", "1700000100"}},
      {"not a time", "1.3.1\n17e9\n", {"1.3.1", ""}},
      {"too long to be ours", std::string(2000, '1'), {}},
  };
  for (const auto& c : cases) {
    if (c.text.empty())
      std::filesystem::remove(fsio::toPath(seen));
    else
      ASSERT_FALSE(fsio::writeFile(seen, c.text, std::filesystem::perms::owner_all));
    EXPECT_EQ(readFeedSeen(seen), c.want) << c.what;
  }
  // Whatever could be read still counts: an older version is refused.
  ASSERT_FALSE(fsio::writeFile(seen, "1.3.1\nnot a time\n", std::filesystem::perms::owner_all));
  EXPECT_FALSE(serve(feed, "prehashed.minisig"));
  ASSERT_FALSE(fsio::writeFile(seen, "\x01\x02\n", std::filesystem::perms::owner_all));
  EXPECT_TRUE(serve(feed, "prehashed.minisig")) << "an unreadable memory is none";
}

#ifdef __linux__
// ru_maxrss: the process's peak resident memory so far, in KiB.
long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A host may answer with a huge "signature": at most 4 KiB of it is read.
TEST_F(SignedFeed, AHugeSignatureIsNotReadIntoMemory) {
  const std::string head = prehashed;
  testing::Route huge;
  huge.size = 64 << 20;
  huge.fill = [head](std::int64_t offset, char* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      auto at = static_cast<size_t>(offset) + i;
      out[i] = at < head.size() ? head[at] : '\n';
    }
  };
  host.put("/latest-windows.json.minisig", huge);
  host.put("/latest-windows.json", feed);
  const long before = peakKiB();
  auto rel = Manifest(Context(), host.url("/latest-windows.json"), "http://files.test", fixture("release.line"));
  const long grown = peakKiB() - before;
  ASSERT_FALSE(rel);
  EXPECT_THAT(rel, ErrorIs(::testing::HasSubstr("larger than 4096 bytes")));
  EXPECT_LT(grown, 16 * 1024) << "peak memory grew by " << grown << " KiB";
  RecordProperty("peak_growth_kib", std::to_string(grown));
}
#endif

}  // namespace
}  // namespace skid::release
