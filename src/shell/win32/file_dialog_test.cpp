#include "shell/win32/file_dialog.h"

#include <gtest/gtest.h>

namespace skid::shell::win32 {
namespace {

TEST(FileFilter, BuiltFromNameAndPattern) {
  struct Case {
    const char* name;
    const char* pattern;
    const wchar_t* wantName;
    const wchar_t* wantSpec;
  } cases[] = {
      {"Disc images", "*.iso", L"Disc images (*.iso)", L"*.iso"},
      {"Disc images", "*.iso; *.cue;;*.BIN ", L"Disc images (*.iso;*.cue;*.BIN)", L"*.iso;*.cue;*.BIN"},
      {"Anything", "", L"Anything (*.*)", L"*.*"},
      {"Anything", " ; ", L"Anything (*.*)", L"*.*"},
      {"", "*.iso", L"*.iso", L"*.iso"},
      {"Abbilder \xc3\xa4", "*.iso", L"Abbilder \u00e4 (*.iso)", L"*.iso"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
    FileFilter f = fileFilter(c.name, c.pattern);
    EXPECT_EQ(f.name, c.wantName);
    EXPECT_EQ(f.spec, c.wantSpec);
  }
}

}  // namespace
}  // namespace skid::shell::win32
