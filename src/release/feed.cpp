// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The release feed: reading it, picking assets and comparing versions.
#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/http.h"
#include "release/feed_internal.h"
#include "release/feed_stamp.h"
#include "release/release.h"
#include "release/signature.h"

namespace skid::release {

namespace {

struct feedFile {
  std::string name, key, sha256;
  std::int64_t size = 0;
};

struct feedDoc {
  std::string version;
  std::vector<feedFile> files;
};

Error decodeJSON(const Json& v, feedFile& out) {
  if (Error e = expectObject(v, "release file")) return e;
  if (v.is_null()) return {};
  if (Error e = field(v, "name", out.name)) return e;
  if (Error e = field(v, "key", out.key)) return e;
  if (Error e = field(v, "size", out.size)) return e;
  return field(v, "sha256", out.sha256);
}

Error decodeJSON(const Json& v, feedDoc& out) {
  if (Error e = expectObject(v, "release feed")) return e;
  if (v.is_null()) return {};
  if (Error e = field(v, "version", out.version)) return e;
  return field(v, "files", out.files);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Letters, digits, ".", "+" and "-": all a version such as 1.3.0-rc1+dev needs.
bool versionChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' || c == '-';
}

// Go's hex.DecodeString into exactly 32 bytes: 64 hex digits, either case.
bool isSHA256Hex(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

namespace {

// GETs url: the body of a 200 answer up to limit bytes, else what for's
// "answered HTTP %d" or the transport error.
Result<std::string> getBody(const Context& ctx, const std::string& url, std::string_view what,
                            size_t limit = 64u << 20) {
  http::Request req;
  req.url = url;
  req.ctx = ctx;
  auto resp = http::send(std::move(req));
  if (!resp) return failure(resp.error());
  // The body is closed when resp goes out of scope, on every way out.
  if (resp->status != 200) return failure(errorf("%s answered HTTP %d", std::string(what), resp->status));
  return resp->readAll(limit);
}

// The feed's signature beside it, checked with the built-in key over the
// exact bytes read; a feed that isn't signed is as unreadable as one that
// can't be reached, so that no one but the publisher can offer a release.
// Gives the signature's trusted comment.
Result<std::string> checkSignature(const Context& ctx, const std::string& feedURL, std::string_view feed,
                                   std::string_view keyText) {
  auto key = parsePublicKey(keyText);
  if (!key) return failure(errorf("release check: the built-in release key is unusable: %s", key.error().text()));
  auto sig = getBody(ctx, feedURL + ".minisig", "release check: the feed's signature", maxSignatureFile);
  if (!sig) return failure(sig.error());
  auto comment = verifySignature(feed, *sig, *key);
  if (!comment) return failure(errorf("release check: the feed's signature doesn't verify (%s)", comment.error().text()));
  return comment;
}

}  // namespace

Error getJSON(const Context& ctx, const std::string& url, Json& target) {
  auto body = getBody(ctx, url, "release check");
  if (!body) return body.error();
  auto doc = parseJSON(*body);
  if (!doc) return doc.error();
  target = std::move(*doc);
  return {};
}

Result<Release> Manifest(const Context& ctx, const std::string& feedURL, const std::string& base,
                         std::string_view publicKey, const std::string& seenPath) {
  auto body = getBody(ctx, feedURL, "release check");
  if (!body) return failure(body.error());
  std::optional<std::string> comment;
  if (!publicKey.empty()) {
    auto checked = checkSignature(ctx, feedURL, *body, publicKey);
    if (!checked) return failure(checked.error());
    comment = std::move(*checked);
  }
  auto doc = parseJSON(*body);
  if (!doc) return failure(doc.error());
  auto rel = feedRelease(*doc, base);
  if (!rel || !comment) return rel;
  // The signature holds only with the file, version and time it names, so
  // that another document the key once signed, or an old feed served
  // again, is not taken for the latest.
  auto stamp = feedStamp(*comment, rel->Version());
  if (!stamp) return failure(stamp.error());
  if (!seenPath.empty())
    if (Error e = takeFeed(seenPath, *stamp)) return failure(e);
  return rel;
}

Result<Release> feedRelease(const Json& body, const std::string& base) {
  feedDoc doc;
  if (Error e = decodeValue(body, doc, "release feed")) return failure(e);
  if (doc.version.empty()) return failure(newError("release check: no version"));
  // The version becomes a file name and the first line of the patch record:
  // a line break or a separator in it would add names of its own there.
  if (!std::all_of(doc.version.begin(), doc.version.end(), versionChar))
    return failure(errorf("release check: bad version %q", doc.version));
  std::string root = base;
  while (!root.empty() && root.back() == '/') root.pop_back();
  Release rel;
  rel.Tag = "v" + doc.version;
  for (const auto& f : doc.files) {
    if (!isSHA256Hex(f.sha256) || f.name.empty() || f.key.empty() || f.size <= 0)
      return failure(errorf("release check: bad entry for %q", f.name));
    rel.Assets.push_back({f.name, root + "/" + f.key, f.size, lower(f.sha256)});
  }
  return rel;
}

std::optional<Asset> Release::Asset(std::string_view prefix, std::string_view suffix) const {
  std::string head = std::string(prefix) + "-";
  for (const auto& a : Assets) {
    std::string_view name = a.Name;
    if (!name.starts_with(head) || name.size() <= head.size() || !isDigit(name[head.size()])) continue;
    if (!name.ends_with(suffix)) continue;
    return a;
  }
  return std::nullopt;
}

std::optional<Asset> Release::WindowsPatch() const {
  std::string want = "skid-windows-patch-" + Tag + ".zip";
  for (const auto& a : Assets)
    if (a.Name == want) return a;
  return std::nullopt;
}

Asset Release::File(std::string_view prefix, std::string_view suffix) const {
  if (auto a = Asset(prefix, suffix)) return *a;
  return {};
}

std::string Release::Version() const {
  std::string_view t = Tag;
  if (t.starts_with('v')) t.remove_prefix(1);
  return std::string(t);
}

std::string Release::Offer(std::string_view assetURL, std::string_view installed) const {
  if (assetURL.empty()) return {};
  if (installed.find('+') != std::string_view::npos) return {};
  if (!installed.empty() && !Newer(Tag, installed)) return {};
  return Version();
}

}  // namespace skid::release
