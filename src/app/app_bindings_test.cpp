// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's list of bound operations (frontend/src/operations.ts) is written
// from the App's own table, and this test fails when the two differ: a
// renamed operation, or one whose arguments changed in number or kind, shows
// here before the page calls it wrongly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app.h"
#include "shell/page_release.h"
#include "base/error_test_support.h"

namespace skid {
namespace {

// Calls the page makes that the window answers itself, never the App's table
// (withPageSignals), with their argument kinds.
const std::map<std::string, std::vector<std::string>> shellOperations = {
    {"Releasable", {"boolean"}},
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

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BoundOperations, PageListIsTheApps) {
  App app("http://127.0.0.1:1");
  Bindings table;
  app.bind(table);
  const std::string want = pageList(table);
  if (const char* write = std::getenv("SKID_WRITE_PAGE_OPERATIONS"); write && std::string(write) == "1") {
    std::ofstream(SKID_PAGE_OPERATIONS, std::ios::binary) << want;
  }
  EXPECT_EQ(readFile(SKID_PAGE_OPERATIONS), want)
      << SKID_PAGE_OPERATIONS << " is not the App's table; run this test with SKID_WRITE_PAGE_OPERATIONS=1 to "
      << "write it again, then fix the page's calls that no longer type-check";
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
