// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/zip.h"

#include <gtest/gtest.h>

#include <fstream>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "base/error_test_support.h"
#include "base/files_test_support.h"
#include "base/tempdir.h"

namespace skid {
namespace {

namespace fs = std::filesystem;
const fs::path fixtures = fs::path(SKID_SOURCE_DIR) / "testing" / "fixtures" / "zip";

// A file that can't be opened comes back as an empty string, with no error of its own.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using testfiles::writeText;

// Reads the first entry of that name to its end, block bytes at a time. Content comes back only
// after a read of 0, when size and CRC-32 have matched; a missing name, a failed openEntry and a
// failed read all end in an error.
Result<std::string> readEntry(const ZipArchive& zip, const std::string& name, size_t block = 4096) {
  for (const auto& e : zip.entries()) {
    if (e.name != name) continue;
    auto r = zip.openEntry(e);
    if (!r) return failure(r.error());
    std::string out, buf(block, '\0');
    for (;;) {
      auto n = (*r)->read(buf.data(), buf.size());
      if (!n) return failure(n.error());
      if (*n == 0) return out;
      out.append(buf.data(), *n);
    }
  }
  return failure(newError("no entry " + name));
}

TEST(Zip, ReadsArchivesOfRealTools) {
  struct Case {
    const char* file;
    std::vector<std::string> names;
    std::string entry;
    size_t size;
    std::string startsWith;
  } cases[] = {
      {"infozip.zip",
       {"dinput8.dll", "patches/", "patches/readme.txt", "patches/sub/", "patches/sub/noise.bin"},
       "patches/readme.txt", 18292, "line 1 of a patch file"},
      {"infozip.zip", {}, "patches/sub/noise.bin", 3000, ""},
      {"python-zip64.zip",
       {"dinput8.dll", "patches\\backslash\\name.txt", "patches\\empty.txt"},
       "patches\\backslash\\name.txt", 460, "backslash path content backslash"},
      {"python-zip64.zip", {}, "patches\\empty.txt", 0, ""},
  };
  for (const auto& c : cases) {
    auto zip = ZipArchive::open(fixtures / c.file);
    ASSERT_THAT(zip, IsOk());
    if (!c.names.empty()) {
      std::vector<std::string> names;
      for (const auto& e : zip->entries()) names.push_back(e.name);
      EXPECT_EQ(names, c.names) << c.file;
    }
    // Blocks of 1 and 7 bytes make the reader resume in the middle of its data, and 7 leaves a
    // short last read (18292 is 2613 times 7, plus 1). 65536 is larger than each entry here.
    for (size_t block : {1, 7, 65536}) {
      auto content = readEntry(*zip, c.entry, block);
      ASSERT_THAT(content, IsOk()) << c.entry;
      EXPECT_EQ(content->size(), c.size) << c.entry;
      EXPECT_TRUE(content->starts_with(c.startsWith)) << c.entry;
    }
  }
}

// zlib fills at most 1 GiB per call; a larger buffer must still be told
// what was really written into it.
TEST(Zip, BufferLargerThanOneInflateCall) {
  auto zip = ZipArchive::open(fixtures / "infozip.zip");
  ASSERT_THAT(zip, IsOk());
  for (const auto& e : zip->entries()) {
    if (e.name != "patches/readme.txt") continue;
    ASSERT_EQ(e.method, 8) << "a deflated entry";
    auto r = zip->openEntry(e);
    ASSERT_THAT(r, IsOk());
    // 4096 bytes over 1 GiB. Only the first read can ask for more than the limit if it returns all
    // 18292 bytes: 1073727628 are left then, below 1073741824.
    const size_t size = (size_t{1} << 30) + 4096;
    std::unique_ptr<char[]> buf(new char[size]);  // left untouched where nothing is written
    size_t total = 0;
    for (;;) {
      auto n = (*r)->read(buf.get() + total, size - total);
      ASSERT_THAT(n, IsOk());
      if (*n == 0) break;
      total += *n;
    }
    EXPECT_EQ(total, 18292u);
    EXPECT_EQ(std::string(buf.get(), 22), "line 1 of a patch file");
    return;
  }
  FAIL() << "no patches/readme.txt";
}

// Damaged and lying archives, made by changing bytes of a good one.
TEST(Zip, RefusesDamagedAndLyingArchives) {
  auto tmp = TempDir::make("", "skid-zip-*");
  ASSERT_TRUE(tmp);
  const std::string good = readFile(fixtures / "infozip.zip");
  // The name starts 46 bytes into a central header. Only name.size() bytes are compared, so pass
  // full entry names: a mere beginning finds whichever entry comes first. The offsets hold for the
  // damaged copy too, because the edits that use them keep its length.
  auto central = [&](const std::string& name) {  // offset of the central header of an entry
    for (size_t at = good.find("PK\x01\x02"); at != std::string::npos; at = good.find("PK\x01\x02", at + 1))
      if (good.compare(at + 46, name.size(), name) == 0) return at;
    return std::string::npos;
  };
  // Zip fields are little-endian: 18000 is 0x4650 and is written as 50 46 00 00. In a central
  // header the compressed size is at 20, the size at 24 and the local header's offset at 42.
  auto put32 = [](std::string& s, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  // Through uint8_t first: where char is signed, a byte such as 0x90 would otherwise widen to a
  // huge size_t.
  auto get16 = [&](size_t at) { return size_t(std::uint8_t(good[at])) | size_t(std::uint8_t(good[at + 1])) << 8; };
  auto middleOfData = [&](const std::string& name) {  // a byte in the middle of an entry's stored bytes
    size_t c = central(name);
    size_t local = get16(c + 42) | get16(c + 44) << 16;
    size_t compressed = get16(c + 20) | get16(c + 22) << 16;
    // The data follows the local header's 30 fixed bytes, its name and its extra field. Both
    // lengths are read from the local header, since its extra field may differ in length from the
    // central one.
    return local + 30 + get16(local + 26) + get16(local + 28) + compressed / 2;
  };

  // A changed copy either fails in open (failsOpen, with no entry to read) or opens and then fails
  // for the named entry.
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string entry;
    bool failsOpen;  // the archive as a whole, rather than the entry's read
  } cases[] = {
      {"flipped byte in stored data",
       [&](std::string& s) { s[middleOfData("patches/sub/noise.bin")] ^= 0x40; },
       "patches/sub/noise.bin", false},
      {"flipped byte in deflated data", [&](std::string& s) { s[middleOfData("patches/readme.txt")] ^= 0x01; },
       "patches/readme.txt", false},
      {"recorded size smaller than what inflates", [&](std::string& s) { put32(s, central("patches/readme.txt") + 24, 18000); },
       "patches/readme.txt", false},
      {"recorded size larger than what inflates", [&](std::string& s) { put32(s, central("patches/readme.txt") + 24, 19000); },
       "patches/readme.txt", false},
      {"data running past the archive", [&](std::string& s) { put32(s, central("patches/readme.txt") + 20, 0x7fffffff); },
       "patches/readme.txt", false},
      {"header offset past the archive", [&](std::string& s) { put32(s, central("dinput8.dll") + 42, 0x7fffffff); },
       "dinput8.dll", false},
      {"truncated archive", [](std::string& s) { s.resize(s.size() / 2); }, "", true},
      {"not a zip", [](std::string& s) { s = "<html>Not Found</html>"; }, "", true},
      {"empty file", [](std::string& s) { s.clear(); }, "", true},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    fs::path p = tmp->path() / "damaged.zip";
    writeText(p, bytes);
    auto zip = ZipArchive::open(p);
    if (c.failsOpen) {
      EXPECT_FALSE(zip) << c.what;
      continue;
    }
    ASSERT_THAT(zip, IsOk()) << c.what;
    // The failure may come from openEntry or from a later read. Of the false sizes, 18000 is 292
    // below the real 18292 and 19000 is 708 above it.
    EXPECT_FALSE(readEntry(*zip, c.entry)) << c.what;
  }
}

// Archives as other tools leave them: a self-extracting stub in front that
// the recorded offsets don't count, and a comment that happens to hold the
// end record's signature.
TEST(Zip, ReadsPrefixedArchivesAndSignaturesInComments) {
  auto tmp = TempDir::make("", "skid-zip-*");
  ASSERT_TRUE(tmp);
  // 5017 bytes in all, so a header recorded at offset 0 really sits at 5017. The last part starts
  // like a signature without being one.
  const std::string stub = "MZ" + std::string(5000, '\x90') + "PK not a header";
  // An end record with the given comment; the fixture has none of its own.
  auto withComment = [](std::string s, const std::string& comment) {
    // The last two bytes of an end record hold its comment length, low byte first, so s must end
    // with a record that has no comment yet.
    s[s.size() - 2] = static_cast<char>(comment.size() & 0xff);
    s[s.size() - 1] = static_cast<char>(comment.size() >> 8);
    return s + comment;
  };
  // Signature and 16 made-up bytes; the two zero bytes added in the rows complete a 22-byte record
  // with comment length 0. With " tail" behind it that length misses the file's end; without it
  // the length fits, and only fields such as a directory size of 0x0c0b0a09 give it away.
  const std::string fakeEnd = std::string("PK\x05\x06", 4) + "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10";
  // With two more zero bytes this is a well-formed end record of an archive without entries,
  // ending exactly at the file's end.
  const std::string emptyEnd = std::string("PK\x05\x06", 4) + std::string(16, '\0');
  struct Case {
    const char* what;
    const char* fixture;
    std::function<std::string(const std::string&)> make;
    std::string entry;
    size_t size;
  } cases[] = {
      {"stub in front", "infozip.zip", [&](const std::string& s) { return stub + s; }, "patches/readme.txt", 18292},
      {"stub in front of a zip64 archive", "python-zip64.zip", [&](const std::string& s) { return stub + s; },
       "patches\\backslash\\name.txt", 460},
      {"end signature inside the comment", "infozip.zip",
       [&](const std::string& s) { return withComment(s, "built by " + fakeEnd + std::string("\x00\x00", 2) + " tail"); },
       "patches/readme.txt", 18292},
      {"comment ending in what reads as an empty archive's end", "infozip.zip",
       [&](const std::string& s) { return withComment(s, "note " + emptyEnd + std::string("\x00\x00", 2)); },
       "patches/readme.txt", 18292},
      {"stub in front and a signature in the comment", "infozip.zip",
       [&](const std::string& s) { return stub + withComment(s, fakeEnd + std::string("\x00\x00", 2)); },
       "patches/readme.txt", 18292},
  };
  for (const auto& c : cases) {
    fs::path p = tmp->path() / "other-tool.zip";
    writeText(p, c.make(readFile(fixtures / c.fixture)));
    auto zip = ZipArchive::open(p);
    ASSERT_THAT(zip, IsOk()) << c.what;
    // Opening alone would not be enough: with the empty end record taken for the real one, open
    // could succeed and list no entries.
    auto content = readEntry(*zip, c.entry);
    ASSERT_THAT(content, IsOk()) << c.what;
    EXPECT_EQ(content->size(), c.size) << c.what;
  }
}

TEST(Zip, MissingFileIsNotExist) {
  auto zip = ZipArchive::open("/nonexistent/patch.zip");
  ASSERT_FALSE(zip);
  EXPECT_TRUE(isNotExist(zip.error())) << zip.error().text();
}

}  // namespace
}  // namespace skid

namespace skid {
namespace {

// Randomly damaged archives: every read ends in data or an error, never a
// crash, a hang or more bytes than the entry claims.
TEST(Zip, SurvivesRandomDamage) {
  auto tmp = TempDir::make("", "skid-zipfuzz-*");
  ASSERT_TRUE(tmp);
  // The fixed seed repeats the same damage on each run of the same build.
  std::mt19937 rng(20261215);
  const std::string sources[] = {readFile(fixtures / "infozip.zip"), readFile(fixtures / "python-zip64.zip")};
  const int rounds = 1500;
  int opened = 0, readOk = 0;
  for (int round = 0; round < rounds; ++round) {
    std::string bytes = sources[round % 2];
    switch (rng() % 4) {
      case 0:  // flip a few bytes anywhere
        // The XOR value runs from 1 to 255, not 0, so each step changes the byte it hits.
        for (int i = 0, n = 1 + rng() % 8; i < n; ++i) bytes[rng() % bytes.size()] ^= static_cast<char>(1 + rng() % 255);
        break;
      case 1:  // overwrite a 32-bit field somewhere with an extreme value
      {
        // At most size - 5, so the four bytes stay inside the string.
        size_t at = rng() % (bytes.size() - 4);
        // All ones in a 32-bit size or offset is the marker that sends a reader to the Zip64
        // values.
        std::uint32_t v = (rng() % 2) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rng());
        std::memcpy(&bytes[at], &v, 4);
        break;
      }
      case 2:  // cut the archive short, keeping its end record
        // Bytes after the gap move forward while the recorded offsets stay as they were. erase
        // stops at the string's end, so a cut near it takes fewer bytes.
        bytes.erase(rng() % bytes.size(), 1 + rng() % 64);
        break;
      default:  // junk in front
        bytes.insert(0, std::string(1 + rng() % 100, static_cast<char>(rng())));
    }
    fs::path p = tmp->path() / "fuzz.zip";
    writeText(p, bytes);
    auto zip = ZipArchive::open(p);
    if (!zip) continue;
    ++opened;
    for (const auto& e : zip->entries()) {
      auto r = zip->openEntry(e);
      if (!r) continue;
      char buf[4096];
      std::uint64_t total = 0;
      for (;;) {
        auto n = (*r)->read(buf, sizeof buf);
        if (!n || *n == 0) {
          // Counts entries that reached their end; an error adds 0.
          readOk += n.has_value();
          break;
        }
        total += *n;
        // Checked after each read, so an entry that keeps yielding data stops the test as soon as
        // it passes its recorded size.
        ASSERT_LE(total, e.size) << "read past the recorded size";
      }
    }
  }
  // Without these two the test would pass even if each archive were refused and nothing were read.
  EXPECT_GT(opened, 0);
  EXPECT_GT(readOk, 0);
}

}  // namespace
}  // namespace skid
