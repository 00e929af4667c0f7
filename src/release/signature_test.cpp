// The publisher's signature over the feed, against signatures Debian's
// minisign made for this build (testing/make-signature-fixtures).
#include <gtest/gtest.h>

#include "base/fsio.h"
#include "file_host.h"
#include "release/release.h"
#include "release/signature.h"

namespace skid::release {
namespace {

std::string fixture(const std::string& name) {
  auto text = fsio::readFile(std::string(SKID_SIGNATURE_FIXTURES) + "/" + name);
  EXPECT_TRUE(text) << name << ": " << text.error().text();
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
      {"legacy", feed, legacy, key, ""},
      {"Windows line ends", feed, crlf(prehashed), key, ""},
      {"another untrusted comment", feed, replaced(prehashed, "signature from", "anything at all"), key, ""},
      {"one byte of the feed changed", changedByte, prehashed, key, "the signature doesn't match"},
      {"one byte changed, legacy", changedByte, legacy, key, "the signature doesn't match"},
      {"a byte added", feed + " ", prehashed, key, "the signature doesn't match"},
      {"signed by another key", feed, fixture("other.minisig"), key, "signed by another key"},
      {"another key's signature under our key's id", feed, fixture("other.minisig"), otherIdOurKey,
       "the signature doesn't match"},
      {"a prehashed signature claiming the legacy form", feed, replaced(prehashed, "\nRU", "\nRW"), key,
       "the signature doesn't match"},
      {"a changed trusted comment", feed, replaced(prehashed, "version:1.3.0", "version:9.9.9"), key,
       "the trusted comment's signature doesn't match"},
      {"no trusted comment", feed, prehashed.substr(0, prehashed.find("trusted comment:", 10)), key,
       "not a minisign signature"},
      {"missing", feed, "", key, "not a minisign signature"},
      {"truncated", feed, prehashed.substr(0, prehashed.size() / 2), key, "not a minisign signature"},
      {"signature line cut short", feed, replaced(prehashed, line(prehashed, 1), line(prehashed, 1).substr(0, 60)),
       key, "not a minisign signature"},
      {"an HTML error page", feed, "<html><body>Not Found</body></html>\n", key, "not a minisign signature"},
  };
  for (const auto& c : cases) {
    auto got = verifySignature(c.data, c.sig, c.key);
    if (c.want.empty()) {
      EXPECT_TRUE(got) << c.what << ": " << got.error().text();
    } else {
      ASSERT_FALSE(got) << c.what;
      EXPECT_EQ(got.error().text(), c.want) << c.what;
    }
  }
  EXPECT_EQ(verifySignature(feed, prehashed, key).value_or(""), "file:latest-windows.json version:1.3.0");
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
  ASSERT_TRUE(rel) << rel.error().text();
  EXPECT_EQ(rel->Tag, "v1.3.0");
  ASSERT_EQ(rel->Assets.size(), 1u);
  EXPECT_EQ(rel->Assets[0].URL, "http://files.test/v1.3.0/skid-windows-patch-v1.3.0.zip");
}

TEST_F(SignedFeed, WithoutAKeyNoSignatureIsAskedFor) {
  auto rel = read("");
  ASSERT_TRUE(rel) << rel.error().text();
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
    EXPECT_EQ(rel.error().text(), c.want) << c.what;
  }
  // One byte of the feed changed after signing.
  host.put("/latest-windows.json.minisig", prehashed);
  host.put("/latest-windows.json", replaced(feed, "1234", "1235"));
  auto rel = Manifest(Context(), host.url("/latest-windows.json"), "http://files.test", fixture("release.line"));
  ASSERT_FALSE(rel);
  EXPECT_EQ(rel.error().text(), "release check: the feed's signature doesn't verify (the signature doesn't match)");
}

}  // namespace
}  // namespace skid::release
