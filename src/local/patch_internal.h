// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The steps under InstallPatch, UpdatePatch and UninstallPatch: only the
// local module and its tests include this.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/zip.h"
#include "local/patch.h"

namespace skid::local {

inline constexpr const char* patchRecordName = "skid-windows-patch.txt";

inline constexpr const char* patchStagingName = ".skid-patch-new";

// One zip entry to install, under its cleaned path.
struct PatchEntry {
  ZipEntry entry;
  std::string path;
};

// Notice file name → git blob ids of the versions earlier releases shipped.
const std::map<std::string, std::vector<std::string>>& noticeBlobs();

Result<std::vector<PatchEntry>> patchFiles(const ZipArchive& zip);

Error extract(const ZipArchive& zip, const ZipEntry& entry, const std::string& dest);

Error replace(const std::string& src, const std::string& dest);

Error removeFiles(const std::string& gameDir, const std::vector<std::string>& names, const std::vector<std::string>& keep);

// (version, recorded file names); nothing for a missing or empty record.
std::pair<std::string, std::vector<std::string>> readPatchRecord(const std::string& gameDir);

bool ourNotice(const std::string& gameDir, const std::string& name);

void removeOldNotices(const std::string& gameDir);

}  // namespace skid::local
