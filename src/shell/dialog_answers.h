// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Scripted answers for the folder and file dialogs, so that end-to-end tests
// can walk flows that ask the player for a path. A development build only:
// a release build never looks at the variable.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "base/error.h"

namespace skid::shell {

// The file that "SKID_TEST_DIALOGS" names when `devBuild` is true; empty in
// a release build, or when the variable is unset or empty.
std::string dialogAnswersFile(bool devBuild);

// Gives every dialog the next line of an answer file. The file is read afresh
// for each dialog, so a test may append answers while the launcher runs.
class DialogAnswers {
 public:
  explicit DialogAnswers(std::filesystem::path file) : file_(std::move(file)) {}
  // The answers of `file`, or none (the real dialogs) when it is empty.
  static std::shared_ptr<DialogAnswers> from(const std::string& file);

  // The first line not yet taken: a path, or "" for a cancelled dialog. An
  // error when the file can't be read or every line has been taken (the
  // line then stays available for the next dialog once it is written).
  Result<std::string> next();

 private:
  std::mutex mu_;
  std::filesystem::path file_;
  std::size_t taken_ = 0;
};

}  // namespace skid::shell
