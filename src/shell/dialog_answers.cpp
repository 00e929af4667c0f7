// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/dialog_answers.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/env.h"

namespace skid::shell {

std::string dialogAnswersFile(bool devBuild) {
  if (!devBuild) return "";
  return platform::getEnv("SKID_TEST_DIALOGS");
}

std::shared_ptr<DialogAnswers> DialogAnswers::from(const std::string& file) {
  return file.empty() ? nullptr : std::make_shared<DialogAnswers>(file);
}

Result<std::string> DialogAnswers::next() {
  std::lock_guard lock(mu_);
  std::ifstream in(file_, std::ios::binary);
  if (!in) return failure(systemError("open", file_.string(), errno));
  std::stringstream text;
  text << in.rdbuf();
  // Lines end with "\n" (a "\r" before it is dropped); a last line without
  // one still counts, an empty file has no lines.
  std::string all = text.str();
  std::size_t start = 0;
  for (std::size_t line = 0; start < all.size(); ++line) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    if (line == taken_) {
      std::string answer = all.substr(start, end - start);
      if (!answer.empty() && answer.back() == '\r') answer.pop_back();
      ++taken_;
      return answer;
    }
    start = end + 1;
  }
  return failure(errorf("no dialog answer left in %q", file_.string()));
}

}  // namespace skid::shell
