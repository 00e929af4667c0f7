#pragma once
// The release feed's document read apart from its download, for tests.
#include <string>

#include "base/json.h"
#include "release/release.h"

namespace skid::release {

// The latest release a feed document names, asset addresses built on base;
// an error for a document that isn't a feed or names a bad version or file.
Result<Release> feedRelease(const Json& body, const std::string& base);

}  // namespace skid::release
