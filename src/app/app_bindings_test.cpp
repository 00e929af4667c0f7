// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's list of bound operations (frontend/src/operations.ts) is written
// from the App's own table, and its copy of each bound enumeration
// (frontend/src/platform.ts for "Platform") from the window's options; this
// test fails when they differ: a renamed operation, or one whose arguments
// changed in number or kind, or an enumeration member changed, shows here
// before the page uses it wrongly.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app.h"
#include "base/error_test_support.h"
#include "shell/page_unload.h"

namespace skid {
namespace {

// Calls the page makes that the window answers itself, never the App's table
// (withPageSignals), with their argument kinds.
const std::map<std::string, std::vector<std::string>> shellOperations = {
    {"Unloadable", {"boolean"}},
};

std::string renderTable(const std::map<std::string, std::vector<std::string>>& table) {
  std::string out;
  for (const auto& [name, kinds] : table) {
    out += "  " + name + ": [";
    for (size_t i = 0; i < kinds.size(); ++i) out += (i ? ", \"" : "\"") + kinds[i] + "\"";
    out += "],\n";
  }
  return out;
}

// The whole text of operations.ts for the App's table.
std::string pageList(const Bindings& table) {
  // The licence lines are split so that licence tools reading this file
  // don't take them for this file's own.
  return "// SPDX-" "FileCopyrightText: Skid LAN CE developers\n"
         "//\n"
         "// SPDX-" "License-Identifier: GPL-3.0-or-later\n"
         "\n"
         "// The launcher's bound operations and the kinds of their arguments, written by\n"
         "// the native test BoundOperations.PageListIsTheApps from the App's table\n"
         "// (src/app/app_bindings.cpp); do not edit. After changing that table, run the\n"
         "// test with SKID_WRITE_PAGE_OPERATIONS=1 to write this file again.\n"
         "export const operations = {\n" +
         renderTable(table.signatures()) +
         "} as const;\n"
         "\n"
         "// Calls that the window answers itself, not the App's table.\n"
         "export const shellOperations = {\n" +
         renderTable(shellOperations) + "} as const;\n";
}

// The whole text of the page's copy of one bound enumeration.
std::string pageEnum(const std::string& name, const Json& members) {
  std::string out = "// SPDX-" "FileCopyrightText: Skid LAN CE developers\n"
                    "//\n"
                    "// SPDX-" "License-Identifier: GPL-3.0-or-later\n"
                    "\n"
                    "// The page's copy of the launcher's bound `" + name + "` enumeration, written by\n"
                    "// the native test BoundOperations.PageListIsTheApps from the window's options\n"
                    "// (src/app/app_window.cpp); do not edit. After changing them, run the test\n"
                    "// with SKID_WRITE_PAGE_OPERATIONS=1 to write this file again.\n"
                    "export const " + name + " = {\n";
  for (const auto& [member, value] : members.items()) out += "  " + member + ": " + value.dump() + ",\n";
  return out + "} as const;\n"
               "\n"
               "export type " + name + " = (typeof " + name + ")[keyof typeof " + name + "];\n";
}

// Each enumeration's file sits beside operations.ts, named after it.
std::filesystem::path enumFile(const std::string& name) {
  std::string file;
  for (char c : name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::filesystem::path(SKID_PAGE_OPERATIONS).parent_path() / (file + ".ts");
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BoundOperations, PageListIsTheApps) {
  App app("http://127.0.0.1:1");
  Bindings table;
  app.bind(table);
  std::map<std::filesystem::path, std::string> want = {{SKID_PAGE_OPERATIONS, pageList(table)}};
  const Json enums = windowOptions(app, table, {}).enums;
  ASSERT_FALSE(enums.empty());
  for (const auto& [name, members] : enums.items()) want[enumFile(name)] = pageEnum(name, members);
  const char* write = std::getenv("SKID_WRITE_PAGE_OPERATIONS");
  for (const auto& [path, text] : want) {
    if (write && std::string(write) == "1") std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(readFile(path), text) << path << " is not the App's; run this test with SKID_WRITE_PAGE_OPERATIONS=1 "
                                    << "to write it again, then fix the page's code that no longer type-checks";
  }
}

// The shell's own calls are answered before the App's table is asked, with
// an argument of the kind the page's list gives them; the App binds none of
// them (its handler would never run).
TEST(BoundOperations, ShellAnswersItsOwnCalls) {
  App app("http://127.0.0.1:1");
  Bindings table;
  app.bind(table);
  int heard = 0;
  auto call = shell::withPageSignals([&](const std::string& m, const Json& a) { return table.call(m, a); },
                                     [&](bool) { ++heard; });
  for (const auto& [name, kinds] : shellOperations) {
    EXPECT_FALSE(table.signatures().contains(name)) << name;
    Json args = Json::array();
    for (const auto& kind : kinds) {
      ASSERT_EQ(kind, "boolean") << "give " << name << " an argument of kind " << kind << " here";
      args.push_back(true);
    }
    auto answer = call(name, args);
    EXPECT_THAT(answer, IsOk()) << name;
  }
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace skid
