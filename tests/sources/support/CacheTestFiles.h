#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BrowserProfiles.h"

namespace zentrova::testing {

// A Chromium Simple Cache "_0" file. `headers` are the raw header lines without separators;
// they are stored NUL-separated as the browser does.
std::string SimpleCacheFile(std::string_view key, std::string_view body,
                            const std::vector<std::string>& headers, bool keySha256 = true);

// A Firefox cache2 entry file; `responseHead` is stored as the response-head element.
std::string FirefoxEntryFile(std::string_view key, std::string_view body,
                             std::string_view responseHead,
                             const std::vector<std::pair<std::string, std::string>>& extra = {});

std::string Gzip(std::string_view data);
std::string Deflate(std::string_view data, bool raw);  // zlib-wrapped unless raw
// "<style>" + 30000 'x' + "</style><TITLE>Brotli Poker Night</TITLE>", Brotli-coded.
std::string_view BrotliPokerPage();

void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// A copy of shared/fixtures/browsers-a/home inside `folder`; returns the copy's path.
std::filesystem::path CopyFixtureHome(const std::filesystem::path& folder);
// The fixture's three profiles as discovery reports them: Firefox first, then Chromium
// "Default" and "Profile 1".
std::vector<BrowserProfile> FixtureProfiles(const std::filesystem::path& home);

// One cached entry as the fixture's MANIFEST.txt lists it.
struct ManifestCacheEntry {
    std::string url;
    std::string contentType;
    bool gzip = false;
    std::uint64_t bodySize = 0;
    std::string title;  // as the browser showed it; empty when none is listed
    std::string file;   // entry file name
};
// The entries listed under the "cache <relativeDir>" heading of MANIFEST.txt.
std::vector<ManifestCacheEntry> ManifestCache(std::string_view relativeDir);

}  // namespace zentrova::testing
