#pragma once

#include <string_view>

#include "CacheEntry.h"

namespace zentrova {

// The address in a Chromium cache key: leading "N/" groups dropped; a "_dk_" key (isolation
// sites, then the URL) gives the text after its last space; any other key is the URL itself.
std::string_view SimpleCacheKeyToUrl(std::string_view key);

// Reads one Chromium Simple Cache "<hash>_0" file, from its end as the format is laid out:
// fills url, contentType, contentEncoding and the body range of `entry` (the other fields are
// left alone). False when the bytes are not a complete entry (bad magic, sizes that do not
// fit, truncated): such a file is no entry.
bool ParseSimpleCacheEntry(ByteSource& source, CacheEntry& entry);

}  // namespace zentrova
