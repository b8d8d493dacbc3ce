#pragma once

#include <string>
#include <vector>

namespace zentrova {

enum class BrowserFamily { Firefox, Chromium };

// One browser profile found under a home folder.
struct BrowserProfile {
    BrowserFamily family = BrowserFamily::Firefox;
    std::string browser;      // "firefox", "librewolf", "chromium", "google-chrome", ...
    std::string profileName;  // folder name: "Default", "Profile 1", "ceacregq.default-esr"
    std::string profileDir;   // absolute; holds the history and cookie databases
    std::vector<std::string> cacheDirs;  // where this profile's disk cache may be, best first
};

// Every profile of every known browser under `home`, in a fixed order: family (Firefox
// first), then browser, then profile name. XDG_CONFIG_HOME / XDG_CACHE_HOME are honoured
// only when `home` is the user's own home folder.
std::vector<BrowserProfile> DiscoverProfiles(const std::string& home);

}  // namespace zentrova
