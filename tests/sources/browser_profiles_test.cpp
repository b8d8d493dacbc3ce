#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "BrowserProfiles.h"
#include "ProfilesIni.h"
#include "support/HistoryDbBuilder.h"

namespace zentrova {
namespace {

using namespace zentrova::testing;

// Sets (or clears) an environment variable for one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// browser / profile name / folder relative to home, in result order.
std::vector<std::string> Describe(const std::vector<BrowserProfile>& profiles,
                                  const std::string& home) {
    std::vector<std::string> lines;
    for (const auto& p : profiles) {
        std::string dir = p.profileDir;
        if (dir.rfind(home + "/", 0) == 0) dir = "~" + dir.substr(home.size());
        lines.push_back(std::string(p.family == BrowserFamily::Firefox ? "ff " : "cr ") +
                        p.browser + " | " + p.profileName + " | " + dir);
    }
    return lines;
}

TEST(ProfilesIni, KeepsOnlyProfileSectionsWithAPath) {
    const auto profiles = ParseProfilesIni(
        "; comment\r\n[Install4F96D1932A9F858E]\r\nDefault=abc.default-release\r\n"
        "[Profile1]\r\nName=work\r\nIsRelative=0\r\nPath=/data/ff/work\r\n\r\n"
        "[General]\nStartWithLastProfile=1\nVersion=2\n"
        "[Profile0]\n Name = default-esr \nIsRelative=1\nPath=Profiles/x.default-esr\n"
        "[Profile2]\nName=no path\n"
        "[Profile3]\nIsRelative=0\nPath=rel.only\n");
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0].name, "work");
    EXPECT_EQ(profiles[0].path, "/data/ff/work");
    EXPECT_FALSE(profiles[0].isRelative);
    EXPECT_EQ(profiles[1].name, "default-esr");
    EXPECT_EQ(profiles[1].path, "Profiles/x.default-esr");
    EXPECT_TRUE(profiles[1].isRelative);
    EXPECT_TRUE(profiles[2].isRelative);  // a path that is not absolute cannot be anything else
}

TEST(BrowserProfiles, FixtureHome) {
    TempDir work;
    const std::string home = CopyFixtureHome(work.path());
    ScopedEnv noHome("HOME", std::nullopt);
    const auto profiles = DiscoverProfiles(home);
    EXPECT_EQ(Describe(profiles, home),
              (std::vector<std::string>{
                  "ff firefox | ceacregq.default-esr | ~/.mozilla/firefox/ceacregq.default-esr",
                  "cr chromium | Default | ~/.config/chromium/Default",
                  "cr chromium | Profile 1 | ~/.config/chromium/Profile 1"}));
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(
        profiles[0].cacheDirs,
        (std::vector<std::string>{home + "/.cache/mozilla/firefox/ceacregq.default-esr/cache2",
                                  home + "/.mozilla/firefox/ceacregq.default-esr/cache2"}));
    EXPECT_EQ(profiles[2].cacheDirs,
              (std::vector<std::string>{home + "/.cache/chromium/Profile 1/Cache/Cache_Data",
                                        home + "/.config/chromium/Profile 1/Cache/Cache_Data"}));
}

TEST(BrowserProfiles, EveryKnownPlaceInFixedOrder) {
    TempDir work;
    const std::string home = work / "home";
    const std::string outside = work / "elsewhere/ff-outside";
    MakeDirs(outside);
    // Legacy root: relative and absolute profiles, a missing one, and a second entry that
    // reaches an XDG-root profile again.
    WriteFile(home + "/.mozilla/firefox/profiles.ini",
              "[Install1]\nDefault=b.one\n[Profile0]\nName=one\nIsRelative=1\nPath=b.one\n"
              "[Profile1]\nName=out\nIsRelative=0\nPath=" +
                  outside +
                  "\n[Profile2]\nName=gone\nIsRelative=1\nPath=missing.x\n"
                  "[Profile3]\nName=again\nIsRelative=0\nPath=" +
                  home + "/.config/mozilla/firefox/a.xdg\n[General]\nVersion=2\n");
    MakeDirs(home + "/.mozilla/firefox/b.one");
    MakeDirs(home + "/.mozilla/firefox/Crash Reports");
    WriteFile(home + "/.config/mozilla/firefox/profiles.ini",
              "[Profile0]\nName=x\nIsRelative=1\nPath=a.xdg\n");
    MakeDirs(home + "/.config/mozilla/firefox/a.xdg");
    WriteFile(home + "/snap/firefox/common/.mozilla/firefox/profiles.ini",
              "[Profile0]\nName=s\nIsRelative=1\nPath=c.snap\n");
    MakeDirs(home + "/snap/firefox/common/.mozilla/firefox/c.snap");
    WriteFile(home + "/.var/app/org.mozilla.firefox/config/mozilla/firefox/profiles.ini",
              "[Profile0]\nName=f\nIsRelative=1\nPath=d.flat\n");
    MakeDirs(home + "/.var/app/org.mozilla.firefox/config/mozilla/firefox/d.flat");
    WriteFile(home + "/.librewolf/profiles.ini", "[Profile0]\nName=l\nIsRelative=1\nPath=e.lw\n");
    MakeDirs(home + "/.librewolf/e.lw");

    MakeDirs(home + "/.config/google-chrome/Default");
    MakeDirs(home + "/.config/google-chrome/Profile 10");
    MakeDirs(home + "/.config/google-chrome/Profile 2");
    WriteFile(home + "/.config/google-chrome/Guest Profile/History", "");
    MakeDirs(home + "/.config/google-chrome/Crashpad");       // not a profile
    MakeDirs(home + "/.config/google-chrome/Profile Stuff");  // not numbered, no History
    WriteFile(home + "/.config/BraveSoftware/Brave-Browser/Default/History", "");
    WriteFile(home + "/.config/opera/History", "");  // the user data dir is the profile
    MakeDirs(home + "/snap/chromium/common/chromium/Default");
    MakeDirs(home + "/.var/app/com.microsoft.Edge/config/microsoft-edge/Default");
    std::filesystem::create_directory_symlink(home + "/.config/google-chrome",
                                              home + "/.config/google-chrome-beta");

    ScopedEnv noHome("HOME", std::nullopt);
    const auto profiles = DiscoverProfiles(home);
    EXPECT_EQ(
        Describe(profiles, home),
        (std::vector<std::string>{
            "ff firefox | a.xdg | ~/.config/mozilla/firefox/a.xdg",
            "ff firefox | b.one | ~/.mozilla/firefox/b.one",
            "ff firefox | c.snap | ~/snap/firefox/common/.mozilla/firefox/c.snap",
            "ff firefox | d.flat | ~/.var/app/org.mozilla.firefox/config/mozilla/firefox/d.flat",
            "ff firefox | ff-outside | " + outside,
            "ff librewolf | e.lw | ~/.librewolf/e.lw",
            "cr brave | Default | ~/.config/BraveSoftware/Brave-Browser/Default",
            "cr chromium | Default | ~/snap/chromium/common/chromium/Default",
            "cr google-chrome | Default | ~/.config/google-chrome/Default",
            "cr google-chrome | Guest Profile | ~/.config/google-chrome/Guest Profile",
            "cr google-chrome | Profile 2 | ~/.config/google-chrome/Profile 2",
            "cr google-chrome | Profile 10 | ~/.config/google-chrome/Profile 10",
            "cr microsoft-edge | Default | "
            "~/.var/app/com.microsoft.Edge/config/microsoft-edge/Default",
            "cr opera | opera | ~/.config/opera",
        }));
    for (const auto& p : profiles) {
        if (p.profileName == "ff-outside") {  // outside every root: its cache is inside it
            EXPECT_EQ(p.cacheDirs, std::vector<std::string>{outside + "/cache2"});
        } else if (p.profileName == "c.snap") {
            EXPECT_EQ(p.cacheDirs.front(),
                      home + "/snap/firefox/common/.cache/mozilla/firefox/c.snap/cache2");
        } else if (p.browser == "microsoft-edge") {
            EXPECT_EQ(p.cacheDirs.front(),
                      home +
                          "/.var/app/com.microsoft.Edge/cache/microsoft-edge/Default/Cache/"
                          "Cache_Data");
        }
    }
}

TEST(BrowserProfiles, XdgFoldersOnlyForTheOwnHome) {
    TempDir work;
    const std::string home = work / "home";
    const std::string xdgConfig = work / "xdg-config";
    MakeDirs(xdgConfig + "/chromium/Default");
    MakeDirs(home + "/.config/chromium/Profile 3");
    ScopedEnv config("XDG_CONFIG_HOME", xdgConfig);
    ScopedEnv cache("XDG_CACHE_HOME", work / "xdg-cache");
    {
        ScopedEnv own("HOME", home + "/");
        const auto profiles = DiscoverProfiles(home);
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0].profileDir, xdgConfig + "/chromium/Default");
        EXPECT_EQ(profiles[0].cacheDirs.front(),
                  work / "xdg-cache/chromium/Default/Cache/Cache_Data");
    }
    {
        ScopedEnv other("HOME", work / "someone-else");
        const auto profiles = DiscoverProfiles(home);
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0].profileDir, home + "/.config/chromium/Profile 3");
    }
}

}  // namespace
}  // namespace zentrova
