#include "UrlHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/HistoryDbBuilder.h"

namespace zentrova {
namespace {

using namespace zentrova::testing;

BrowserProfile Profile(BrowserFamily family, const std::string& dir) {
    BrowserProfile p;
    p.family = family;
    p.browser = family == BrowserFamily::Firefox ? "firefox" : "chromium";
    p.profileName = dir.substr(dir.find_last_of('/') + 1);
    p.profileDir = dir;
    return p;
}

std::vector<std::string> Urls(const CURLHistory& history) {
    std::vector<std::string> urls;
    for (std::int64_t i = 1; i <= history.Count(); ++i) urls.emplace_back(history.Item(i)->URL());
    return urls;
}

TEST(UrlHistory, FixtureHomeInProfileOrderWithWalRowsAndNoTrace) {
    HistoryScopedTmpdir tmp;
    TempDir work;
    const std::string home = CopyFixtureHome(work.path());
    const auto before = TreeContents(home);

    CURLHistory history(home);
    EXPECT_EQ(history.Count(), 0);
    history.Refresh();
    ASSERT_EQ(history.Count(), 13 + 13 + 2);

    const URLHistoryItem* first = history.Item(1);
    EXPECT_EQ(first->URL(), "http://127.0.0.1:8000/index.html");
    EXPECT_EQ(first->Title(), "Home Cooking Recipes");
    EXPECT_EQ(first->Profile()->browser, "firefox");
    EXPECT_EQ(first->LastVisitUnixMicros() / 1000000, 1797371212);  // 2026-12-15 21:46:52
    // Only in places.sqlite-wal.
    EXPECT_EQ(history.Item(13)->URL(), "http://127.0.0.1:8000/late/blood-moon-timelapse.html");
    EXPECT_EQ(history.Item(11)->Title(), "");  // text/plain page: NULL title
    EXPECT_EQ(history.Item(10)->Title(),
              "blood-moon.png (PNG Image, 48\u00a0\u00d7\u00a048 pixels)");

    const URLHistoryItem* chromium = history.Item(14);
    EXPECT_EQ(chromium->Profile()->profileName, "Default");
    EXPECT_EQ(chromium->URL(), "http://127.0.0.1:8000/index.html");
    EXPECT_EQ(chromium->LastVisitUnixMicros() / 1000000, 1797371168);  // 2026-12-15 21:46:08
    EXPECT_EQ(history.Item(20)->Title(), "Wine Tasting Club Login - C\u00f4te d'Or");
    EXPECT_EQ(history.Item(28)->URL(), "http://127.0.0.1:8000/profile1/cooking-class.html");
    EXPECT_EQ(history.Item(28)->Profile()->profileName, "Profile 1");

    EXPECT_EQ(history.Item(0), nullptr);
    EXPECT_EQ(history.Item(29), nullptr);
    EXPECT_EQ(history.Item(-1), nullptr);

    EXPECT_EQ(TreeContents(home), before);
    EXPECT_TRUE(tmp.Leftovers().empty());
}

TEST(UrlHistory, OneBadProfileGivesNothingAndTheOthersAreRead) {
    HistoryScopedTmpdir tmp;
    TempDir work;
    const std::string goodDir = work / "good";
    const std::string badDir = work / "bad";
    MakeDirs(goodDir);
    MakeDirs(badDir);
    MakeChromiumHistory(goodDir + "/History", {{"http://good.test/1"}, {"http://good.test/2"}});

    std::vector<HistoryRow> many;
    for (int i = 0; i < 3000; ++i) many.emplace_back("http://bad.test/" + std::to_string(i));
    MakeFirefoxPlaces(work / "valid.sqlite", many);
    const std::string valid = ReadFile(work / "valid.sqlite");

    struct Case {
        const char* name;
        BrowserFamily family;
        std::function<void(const std::string& dir)> make;
    };
    const Case cases[] = {
        {"no database", BrowserFamily::Firefox, [](const std::string&) {}},
        {"random bytes", BrowserFamily::Firefox,
         [](const std::string& d) { WriteFile(d + "/places.sqlite", std::string(4096, '\x5a')); }},
        {"truncated", BrowserFamily::Firefox,
         [&](const std::string& d) {
             WriteFile(d + "/places.sqlite", valid.substr(0, valid.size() / 2));
         }},
        {"firefox schema version unknown (0)", BrowserFamily::Firefox,
         [&](const std::string& d) { MakeFirefoxPlaces(d + "/places.sqlite", many, 0); }},
        {"firefox schema version unknown (newer)", BrowserFamily::Firefox,
         [&](const std::string& d) { MakeFirefoxPlaces(d + "/places.sqlite", many, 1000); }},
        {"chromium readable only by a newer reader", BrowserFamily::Chromium,
         [&](const std::string& d) { MakeChromiumHistory(d + "/History", many, 90, 71); }},
        {"chromium version too old", BrowserFamily::Chromium,
         [&](const std::string& d) { MakeChromiumHistory(d + "/History", many, 10, 10); }},
        {"missing table", BrowserFamily::Chromium,
         [&](const std::string& d) {
             MakeChromiumHistory(d + "/History", many);
             ExecSql(d + "/History", "DROP TABLE urls");
         }},
        {"table of another layout", BrowserFamily::Firefox,
         [&](const std::string& d) {
             ExecSql(d + "/places.sqlite",
                     "CREATE TABLE moz_places(id INTEGER PRIMARY KEY, href TEXT);"
                     "PRAGMA user_version=86");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(badDir);
        MakeDirs(badDir);
        c.make(badDir);
        CURLHistory history(std::vector<BrowserProfile>{Profile(c.family, badDir),
                                                        Profile(BrowserFamily::Chromium, goodDir)});
        history.Refresh();
        EXPECT_EQ(Urls(history),
                  (std::vector<std::string>{"http://good.test/1", "http://good.test/2"}));
        EXPECT_TRUE(tmp.Leftovers().empty());
    }
}

TEST(UrlHistory, EntriesTitlesAndOrder) {
    TempDir work;
    MakeDirs(work / "ff");
    MakeFirefoxPlaces(work / "ff/places.sqlite",
                      {{"https://www.mozilla.org/bookmark", "Bookmark", std::nullopt},
                       {"http://a.test/", std::nullopt, 1},
                       {"http://b.test/", "\u65e5\u672c\u8a9e G\u00e4rten \u2013 x", 2}},
                      86, /*wal=*/true);
    CURLHistory history(std::vector<BrowserProfile>{Profile(BrowserFamily::Firefox, work / "ff")});
    history.Refresh();
    ASSERT_EQ(history.Count(), 2);  // the never-visited bookmark is not history
    EXPECT_EQ(history.Item(1)->URL(), "http://a.test/");
    EXPECT_EQ(history.Item(1)->Title(), "");
    EXPECT_EQ(history.Item(2)->Title(), "\u65e5\u672c\u8a9e G\u00e4rten \u2013 x");

    // A second Refresh replaces the snapshot as a whole.
    ExecSql(work / "ff/places.sqlite", "DELETE FROM moz_places WHERE url = 'http://a.test/'");
    history.Refresh();
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Item(1)->URL(), "http://b.test/");
}

TEST(UrlHistory, MoreThan32766EntriesAreAllKept) {
    TempDir work;
    MakeDirs(work / "cr");
    std::vector<HistoryRow> rows;
    for (int i = 1; i <= 40000; ++i) rows.emplace_back("http://n.test/" + std::to_string(i));
    MakeChromiumHistory(work / "cr/History", rows);
    CURLHistory history(std::vector<BrowserProfile>{Profile(BrowserFamily::Chromium, work / "cr")});
    history.Refresh();
    ASSERT_EQ(history.Count(), 40000);
    EXPECT_EQ(history.Item(32767)->URL(), "http://n.test/32767");
    EXPECT_EQ(history.Item(40000)->URL(), "http://n.test/40000");
}

}  // namespace
}  // namespace zentrova
