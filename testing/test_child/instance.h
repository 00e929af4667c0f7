// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <string>
#include <vector>

// Runs one of the single-instance modes (instance.cpp) with the arguments
// after the mode; 2 when the mode is not one of them.
int instanceMode(const std::string& mode, const std::vector<std::string>& args);
