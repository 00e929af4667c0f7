// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The callbacks long operations report through. Either may be empty.
#include <functional>
#include <string>

namespace skid {

// A fraction from 0 to 1.
using Progress = std::function<void(double)>;
// A fraction and a label naming the step reached, forwarded to the page unchanged.
using Stages = std::function<void(double, std::string)>;

}  // namespace skid
