#include "BrowserProfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>

#include "FileServices.h"
#include "ProfilesIni.h"

// Where the browsers keep their profiles, in the order they are searched:
//
// Firefox family (profiles listed in <root>/profiles.ini; cache2 in <cache root>/<Path>):
//   firefox    ~/.mozilla/firefox, $XDG_CONFIG_HOME/mozilla/firefox (cache $XDG_CACHE_HOME/
//              mozilla/firefox); snap ~/snap/firefox/common/.mozilla/firefox (cache
//              ~/snap/firefox/common/.cache/mozilla/firefox); Flatpak
//              ~/.var/app/org.mozilla.firefox/{.mozilla,config/mozilla}/firefox (cache
//              ~/.var/app/org.mozilla.firefox/cache/mozilla/firefox)
//   librewolf  ~/.librewolf (cache ~/.cache/librewolf); Flatpak
//              ~/.var/app/io.gitlab.librewolf-community/.librewolf
// Chromium family (every profile folder of <user data dir>; disk cache first in
// <cache root>/<same relative dir>/<profile>/Cache/Cache_Data, then inside the profile):
//   $XDG_CONFIG_HOME/<dir> for chromium, google-chrome(-beta,-unstable),
//   BraveSoftware/Brave-Browser, microsoft-edge(-beta,-dev), vivaldi, opera; the same under
//   the snap homes ~/snap/<snap>/{common,current}/.config and the Flatpak homes
//   ~/.var/app/<app id>/config; and the Chromium snap's ~/snap/chromium/common/chromium.
//
// Result order: family (Firefox first), browser name, profile name (digit runs compared
// as numbers, so "Profile 2" comes before "Profile 10"), then profile folder.

namespace zentrova {

namespace {

using fs::JoinPath;

bool IsDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string result = real;
    std::free(real);
    return result;
}

std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

struct Homes {
    std::string home;
    std::string config;  // ~/.config or $XDG_CONFIG_HOME
    std::string cache;   // ~/.cache or $XDG_CACHE_HOME
};

std::string XdgDir(const char* variable, bool useEnv, const std::string& fallback) {
    if (useEnv) {
        const char* value = std::getenv(variable);
        // Relative values are invalid and to be ignored.
        if (value && value[0] == '/') return StripTrailingSlashes(value);
    }
    return fallback;
}

Homes MakeHomes(const std::string& homeArg) {
    Homes homes;
    homes.home = StripTrailingSlashes(homeArg);
    // Another user's home (or a copied one given on the command line) must not be mixed
    // with our own XDG settings.
    const char* envHome = std::getenv("HOME");
    bool own = false;
    if (envHome && envHome[0] == '/') {
        const std::string mine = StripTrailingSlashes(envHome);
        own = mine == homes.home || RealPath(mine) == RealPath(homes.home);
    }
    homes.config = XdgDir("XDG_CONFIG_HOME", own, JoinPath(homes.home, ".config"));
    homes.cache = XdgDir("XDG_CACHE_HOME", own, JoinPath(homes.home, ".cache"));
    return homes;
}

std::string ReadSmallText(const std::string& path) {
    std::string text;
    fs::ReadWholeSmallFile(AT_FDCWD, path.c_str(), 1 << 20, text);
    return text;
}

std::vector<std::string> SubfolderNames(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsDir(JoinPath(path, name))) names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// "Profile 10" after "Profile 9": digit runs compare by value.
bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9';
        const bool db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

class Collector {
  public:
    void Add(BrowserProfile profile) {
        if (!seen_.insert(RealPath(profile.profileDir)).second) return;
        profiles_.push_back(std::move(profile));
    }
    std::vector<BrowserProfile> Take() {
        std::stable_sort(profiles_.begin(), profiles_.end(),
                         [](const BrowserProfile& a, const BrowserProfile& b) {
                             if (a.family != b.family) return a.family < b.family;
                             if (a.browser != b.browser) return a.browser < b.browser;
                             if (NaturalLess(a.profileName, b.profileName)) return true;
                             if (NaturalLess(b.profileName, a.profileName)) return false;
                             return a.profileDir < b.profileDir;
                         });
        return std::move(profiles_);
    }

  private:
    std::set<std::string> seen_;
    std::vector<BrowserProfile> profiles_;
};

// ---- Firefox family ----

struct FirefoxRoot {
    const char* browser;
    std::string root;       // holds profiles.ini
    std::string cacheRoot;  // <cacheRoot>/<relative profile path>/cache2
};

void AddFirefoxRoot(const FirefoxRoot& root, Collector& out) {
    const std::string ini = ReadSmallText(JoinPath(root.root, "profiles.ini"));
    if (ini.empty()) return;
    for (const IniProfile& entry : ParseProfilesIni(ini)) {
        std::string relative;
        std::string dir;
        if (entry.isRelative) {
            relative = entry.path;
            dir = JoinPath(root.root, entry.path);
        } else {
            dir = StripTrailingSlashes(entry.path);
            const std::string prefix = root.root + "/";
            if (dir.compare(0, prefix.size(), prefix) == 0) relative = dir.substr(prefix.size());
        }
        dir = StripTrailingSlashes(dir);
        if (!IsDir(dir)) continue;
        BrowserProfile profile;
        profile.family = BrowserFamily::Firefox;
        profile.browser = root.browser;
        profile.profileName = dir.substr(dir.find_last_of('/') + 1);
        profile.profileDir = dir;
        // A profile outside the root keeps its cache inside itself.
        if (!relative.empty())
            profile.cacheDirs.push_back(JoinPath(JoinPath(root.cacheRoot, relative), "cache2"));
        profile.cacheDirs.push_back(JoinPath(dir, "cache2"));
        out.Add(std::move(profile));
    }
}

void AddFirefoxFamily(const Homes& h, Collector& out) {
    const std::string& home = h.home;
    const std::string flatpak = JoinPath(home, ".var/app/org.mozilla.firefox");
    const std::string snap = JoinPath(home, "snap/firefox/common");
    const std::string libreFlatpak = JoinPath(home, ".var/app/io.gitlab.librewolf-community");
    const FirefoxRoot roots[] = {
        {"firefox", JoinPath(home, ".mozilla/firefox"), JoinPath(h.cache, "mozilla/firefox")},
        {"firefox", JoinPath(h.config, "mozilla/firefox"), JoinPath(h.cache, "mozilla/firefox")},
        {"firefox", JoinPath(snap, ".mozilla/firefox"), JoinPath(snap, ".cache/mozilla/firefox")},
        {"firefox", JoinPath(flatpak, ".mozilla/firefox"),
         JoinPath(flatpak, "cache/mozilla/firefox")},
        {"firefox", JoinPath(flatpak, "config/mozilla/firefox"),
         JoinPath(flatpak, "cache/mozilla/firefox")},
        {"librewolf", JoinPath(home, ".librewolf"), JoinPath(h.cache, "librewolf")},
        {"librewolf", JoinPath(libreFlatpak, ".librewolf"),
         JoinPath(libreFlatpak, "cache/librewolf")},
    };
    for (const auto& root : roots) AddFirefoxRoot(root, out);
}

// ---- Chromium family ----

struct ChromiumBrowser {
    const char* browser;
    const char* dir;      // user data dir below the config root (and cache dir below ~/.cache)
    const char* snap;     // snap name, or nullptr
    const char* flatpak;  // Flatpak app id, or nullptr
};

constexpr ChromiumBrowser kChromiumBrowsers[] = {
    {"brave", "BraveSoftware/Brave-Browser", "brave", "com.brave.Browser"},
    {"chromium", "chromium", "chromium", "org.chromium.Chromium"},
    {"google-chrome", "google-chrome", nullptr, "com.google.Chrome"},
    {"google-chrome-beta", "google-chrome-beta", nullptr, nullptr},
    {"google-chrome-unstable", "google-chrome-unstable", nullptr, "com.google.ChromeDev"},
    {"microsoft-edge", "microsoft-edge", nullptr, "com.microsoft.Edge"},
    {"microsoft-edge-beta", "microsoft-edge-beta", nullptr, nullptr},
    {"microsoft-edge-dev", "microsoft-edge-dev", nullptr, "com.microsoft.EdgeDev"},
    {"opera", "opera", "opera", "com.opera.Opera"},
    {"vivaldi", "vivaldi", "vivaldi", "com.vivaldi.Vivaldi"},
};

bool IsNumberedProfile(const std::string& name) {
    const std::string prefix = "Profile ";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

BrowserProfile ChromiumProfile(const char* browser, const std::string& name, const std::string& dir,
                               const std::string& cacheBase) {
    BrowserProfile profile;
    profile.family = BrowserFamily::Chromium;
    profile.browser = browser;
    profile.profileName = name;
    profile.profileDir = dir;
    profile.cacheDirs.push_back(JoinPath(cacheBase, "Cache/Cache_Data"));
    profile.cacheDirs.push_back(JoinPath(dir, "Cache/Cache_Data"));
    return profile;
}

void AddChromiumUserData(const char* browser, const std::string& userData,
                         const std::string& cacheRoot, Collector& out) {
    if (!IsDir(userData)) return;
    // Opera keeps its one profile in the user data dir itself.
    if (IsRegularFile(JoinPath(userData, "History"))) {
        const std::string name = userData.substr(userData.find_last_of('/') + 1);
        out.Add(ChromiumProfile(browser, name, userData, cacheRoot));
    }
    for (const std::string& name : SubfolderNames(userData)) {
        const std::string dir = JoinPath(userData, name);
        if (name == "Default" || IsNumberedProfile(name) ||
            IsRegularFile(JoinPath(dir, "History"))) {
            out.Add(ChromiumProfile(browser, name, dir, JoinPath(cacheRoot, name)));
        }
    }
}

void AddChromiumFamily(const Homes& h, Collector& out) {
    for (const auto& b : kChromiumBrowsers) {
        AddChromiumUserData(b.browser, JoinPath(h.config, b.dir), JoinPath(h.cache, b.dir), out);
        if (b.snap) {
            const std::string snapBase = JoinPath(JoinPath(h.home, "snap"), b.snap);
            for (const char* data : {"common", "current"}) {
                const std::string snapHome = JoinPath(snapBase, data);
                AddChromiumUserData(b.browser, JoinPath(JoinPath(snapHome, ".config"), b.dir),
                                    JoinPath(JoinPath(snapHome, ".cache"), b.dir), out);
            }
            if (std::string_view(b.snap) == "chromium") {
                const std::string common = JoinPath(snapBase, "common");
                AddChromiumUserData(b.browser, JoinPath(common, "chromium"),
                                    JoinPath(common, ".cache/chromium"), out);
            }
        }
        if (b.flatpak) {
            const std::string app = JoinPath(JoinPath(h.home, ".var/app"), b.flatpak);
            AddChromiumUserData(b.browser, JoinPath(JoinPath(app, "config"), b.dir),
                                JoinPath(JoinPath(app, "cache"), b.dir), out);
        }
    }
}

}  // namespace

std::vector<BrowserProfile> DiscoverProfiles(const std::string& home) {
    if (home.empty()) return {};
    const Homes homes = MakeHomes(home);
    Collector out;
    AddFirefoxFamily(homes, out);
    AddChromiumFamily(homes, out);
    return out.Take();
}

}  // namespace zentrova
