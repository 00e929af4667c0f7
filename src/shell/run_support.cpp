// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/run_support.h"

#include <atomic>
#include <iostream>
#include <memory>

#include "base/startup_log.h"

namespace skid::shell {

Options withFirstCall(const Options& options, std::function<void()> onFirstCall) {
  Options o = options;
  auto called = std::make_shared<std::atomic<bool>>(false);
  o.call = [call = options.call, called, onFirstCall = std::move(onFirstCall)](const std::string& method,
                                                                                const Json& args) {
    if (!called->exchange(true)) onFirstCall();
    return call(method, args);
  };
  return o;
}

void BeforeHandOver::set(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  fn_ = std::move(fn);
}

void BeforeHandOver::run() {
  std::function<void()> fn;
  {
    std::lock_guard lock(mu_);
    fn = fn_;
  }
  if (fn) fn();
}

Error serve(const Options& options, const browser::OnServing& onServing, const browser::Extras& extras) {
  Error err = browser::run(
      options,
      [&](const std::string& address) {
        std::cout << address << std::endl;
        // The address carries the page's token: the log masks it.
        startup_log::write("serving the page at " + address);
        if (onServing) onServing(address);
      },
      extras);
  startup_log::write(err ? "the browser shell ended: " + err.text() : "the browser shell ended");
  return err;
}

}  // namespace skid::shell
