#pragma once

#include <string_view>

#include "CacheEntry.h"

namespace zentrova {

// The address in a Firefox cache key: comma-separated tags, the URL tag (":" first) last.
std::string_view FirefoxKeyToUrl(std::string_view key);

// Reads one Firefox cache2 entry file: the metadata (big-endian) at the offset kept in the
// last four bytes, the body before it. Fills url, contentType, contentEncoding and the body
// range of `entry` (other fields are left alone). False when the bytes are not a complete
// entry: such a file is no entry.
bool ParseFirefoxCacheEntry(ByteSource& source, CacheEntry& entry);

}  // namespace zentrova
