#include "base/startup_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/tempdir.h"

namespace skid::startup_log {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StartupLog, ScrubsSecrets) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"serving http://127.0.0.1:5000/#token=AbC-9_x", "serving http://127.0.0.1:5000/#token=***"},
      {"link skid://launch?event=5&code=s3cr3t&x=1", "link skid://launch?event=5&code=***&x=1"},
      {"{\"launch_code\":1} launch_code=abc", "{\"launch_code\":1} launch_code=***"},
      {"steam.exe -applaunch 1 --launch-code abc123 done", "steam.exe -applaunch 1 --launch-code *** done"},
      {"nothing secret here; token= alone", "nothing secret here; token= alone"},
      {"mytoken=abc stays a word of its own", "mytoken=abc stays a word of its own"},
  };
  for (const auto& c : cases) EXPECT_EQ(scrub(c.in), c.want) << c.in;
}

TEST(StartupLog, WritesScrubbedLinesAndRotates) {
  auto dir = TempDir::make("", "skid-log-*");
  ASSERT_TRUE(dir);
  fs::path folder = dir->path() / "data";
  write("before open: nowhere");
  std::string file = open(folder.string());
  ASSERT_EQ(fs::path(file), folder / kFileName);
  EXPECT_EQ(path(), file);
  write("start\nwith token=SECRET");
  std::string text = slurp(file);
  EXPECT_NE(text.find("start with token=***\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  EXPECT_EQ(text.find("nowhere"), std::string::npos);

  // A full log becomes the old one (replacing an older one) at the next open.
  std::ofstream(folder / kOldFileName) << "oldest";
  std::ofstream(file, std::ios::app) << std::string(kMaxBytes, 'x');
  open(folder.string());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_GE(fs::file_size(folder / kOldFileName), kMaxBytes);
  write("next start");
  EXPECT_LT(fs::file_size(file), 100u);
}

TEST(StartupLog, UnusableFolderWritesNothing) {
  auto dir = TempDir::make("", "skid-log-*");
  ASSERT_TRUE(dir);
  std::ofstream(dir->path() / "file") << "x";
  EXPECT_EQ(open((dir->path() / "file").string()), "");
  EXPECT_EQ(path(), "");
  write("goes nowhere");
}

}  // namespace
}  // namespace skid::startup_log
