// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Steam's files as Steam writes them on Windows: tab-separated, nested
// blocks, Windows paths with doubled backslashes. Shared by the VDF and Steam
// tests.
#include <string_view>

namespace skid::local::fixtures {

// Today's libraryfolders.vdf: one block per library with its apps.
inline constexpr std::string_view libraryFolders = R"("libraryfolders"
{
	"0"
	{
		"path"		"C:\\Program Files (x86)\\Steam"
		"label"		""
		"contentid"		"4739523491253471552"
		"totalsize"		"0"
		"update_clean_bytes_tobedeleted"		"0"
		"update_bytes_tobedeleted"		"0"
		"apps"
		{
			"228980"		"1047186011"
			"1070560"		"1307474424"
		}
	}
	"1"
	{
		"path"		"D:\\Games\\SteamLibrary"
		"label"		"Games"
		"contentid"		"8315360218129830120"
		"totalsize"		"2000381014016"
		"update_clean_bytes_tobedeleted"		"0"
		"update_bytes_tobedeleted"		"0"
		"apps"
		{
			"480"		"2413457"
		}
	}
}
)";

// The older layout: a number maps straight to a library's path.
inline constexpr std::string_view libraryFoldersOld = R"("LibraryFolders"
{
	"TimeNextStatsReport"		"1615651234"
	"ContentStatsID"		"-2964322436781267012"
	"1"		"D:\\Games\\SteamLibrary"
	"2"		"E:\\SteamLibrary"
}
)";

// An app manifest; the installdir is filled in by the caller.
inline constexpr std::string_view appManifestHead = R"("AppState"
{
	"appid"		"228980"
	"Universe"		"1"
	"name"		"Skid"
	"StateFlags"		"4"
	"installdir"		")";
inline constexpr std::string_view appManifestTail = R"("
	"LastUpdated"		"1700000000"
	"SizeOnDisk"		"1207959552"
	"StagingSize"		"0"
	"buildid"		"1234567"
	"LastOwner"		"76561190000000000"
	"AutoUpdateBehavior"		"0"
	"AllowOtherDownloadsWhileRunning"		"0"
	"ScheduledAutoUpdate"		"0"
	"InstalledDepots"
	{
		"228981"
		{
			"manifest"		"7613356809904826842"
			"size"		"1207959552"
		}
	}
	"UserConfig"
	{
		"language"		"english"
	}
	"MountedConfig"
	{
		"language"		"english"
	}
}
)";

}  // namespace skid::local::fixtures
