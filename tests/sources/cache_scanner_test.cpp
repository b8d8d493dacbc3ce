#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "BrowserPhases.h"
#include "CacheScanner.h"
#include "ScanController.h"
#include "common/TempDir.h"
#include "support/CacheTestFiles.h"
#include "support/RecordingDisplay.h"

namespace zentrova {
namespace {

using testing::RecordingDisplay;
using testing::RecordingList;

struct FakeEntry {
    FakeEntry(std::string u, std::uint32_t t = NORMAL_CACHE_ENTRY, std::string b = "",
              std::string ct = "", std::string preview = "")
        : url(std::move(u)),
          type(t),
          body(std::move(b)),
          contentType(std::move(ct)),
          previewTarget(std::move(preview)) {}
    std::string url;
    std::uint32_t type = NORMAL_CACHE_ENTRY;
    std::string body;
    std::string contentType;
    std::string previewTarget;
};

class FakeSource final : public CacheEntrySource {
  public:
    explicit FakeSource(std::vector<FakeEntry> entries) : entries_(std::move(entries)) {}
    void Open(std::string_view pattern) override {
        ++opens;
        lastPattern = pattern;
        next_ = 0;
    }
    bool Next(CacheEntry& entry) override {
        if (next_ >= entries_.size()) return false;
        const FakeEntry& e = entries_[next_++];
        entry.Clear();
        entry.url = e.url;
        entry.type = e.type;
        entry.contentType = e.contentType;
        entry.previewTarget = e.previewTarget;
        body_ = std::make_unique<MemoryByteSource>(e.body);
        entry.body = body_.get();
        entry.bodyLength = e.body.size();
        return true;
    }
    int opens = 0;
    std::string lastPattern;

  private:
    std::vector<FakeEntry> entries_;
    std::size_t next_ = 0;
    std::unique_ptr<MemoryByteSource> body_;
};

CategorySwitches Only(std::initializer_list<Category> on) {
    CategorySwitches s{};
    for (Category c : on) s[static_cast<std::size_t>(c)] = true;
    return s;
}

// A controller whose matcher is built (a START with no stores), for calling a pass directly.
struct Harness {
    explicit Harness(CategorySwitches on = Only({Category::Gambling})) {
        scan.LoadPatternTables();
        scan.Start(on);
    }
    RecordingDisplay display;
    RecordingList list;
    ScanController scan{display, list, ScanSources{}, "own.example"};
};

TEST(CacheScanner, TypeBitsChooseWhatIsCountedAndExamined) {
    std::vector<FakeEntry> entries = {
        {"http://a/1", NORMAL_CACHE_ENTRY},
        {"http://a/2", 0},
        {"http://a/3", NORMAL_CACHE_ENTRY | URLHISTORY_CACHE_ENTRY},
        {"Cookie:u@a/", NORMAL_CACHE_ENTRY | COOKIE_CACHE_ENTRY, "", "", "http://a/"},
        {"http://a/5", URLHISTORY_CACHE_ENTRY},
    };
    Harness h;
    CacheScanner scanner(std::make_unique<FakeSource>(entries));
    h.display.pumps = 0;
    EXPECT_EQ(scanner.GetCacheURLList(0, "http", h.scan), 2);
    EXPECT_EQ(h.display.pumps, 3);  // every entry with the normal bit
    EXPECT_EQ(h.display.pathText, kCacheScanningText);
    EXPECT_FALSE(h.display.pathBold);

    h.display.SetProgressMax(2);
    h.display.pumps = 0;
    h.display.progressValues.clear();
    h.display.logLabels = true;
    EXPECT_EQ(scanner.GetCacheURLList(1, "http", h.scan), 0);
    EXPECT_EQ(h.scan.WebItemsScanned(), 2);
    EXPECT_EQ(h.display.pumps, 3 + 2);  // and once more after each examined entry
    EXPECT_EQ(h.display.labelLog,
              (std::vector<std::string>{"path:" + std::string(kCacheScanningText),
                                        "file:http://a/1", "file:Cookie:u@a/"}));
    EXPECT_EQ(h.display.progressValues, (std::vector<float>{1, 2, 2}));
    EXPECT_EQ(h.display.scannedCount, 2);
}

TEST(CacheScanner, EmptyCacheLeavesThePathLabelAlone) {
    Harness h;
    h.display.pathText = "before";
    auto source = std::make_unique<FakeSource>(std::vector<FakeEntry>{});
    FakeSource* fake = source.get();
    CacheScanner scanner(std::move(source));
    EXPECT_EQ(scanner.GetCacheURLList(0, "http", h.scan), 0);
    EXPECT_EQ(h.display.pathText, "before");
    EXPECT_EQ(fake->lastPattern, "http");
    h.display.progressValue = 5;
    EXPECT_EQ(scanner.GetCacheURLList(1, "http", h.scan), 0);
    EXPECT_EQ(h.display.progressValue, 0);
    EXPECT_EQ(fake->opens, 2);  // each pass opens its own enumeration
}

TEST(CacheScanner, FindingsFromAddressTitleCookieAndSite) {
    std::vector<FakeEntry> entries = {
        {"http://h/poker/room.html", NORMAL_CACHE_ENTRY, "<title>Room</title>", "text/html"},
        {"http://h/login", NORMAL_CACHE_ENTRY, "<TITLE>Online  CASINO</TITLE>", "text/html"},
        {"http://h/notpage", NORMAL_CACHE_ENTRY, "<title>casino</title>", "text/plain"},
        {"http://h/x.HTM", NORMAL_CACHE_ENTRY, "<title>slots &amp; more</title>", ""},
        {"Cookie:u@roulette.example/", NORMAL_CACHE_ENTRY | COOKIE_CACHE_ENTRY, "", "",
         "http://roulette.example/"},
        {"http://www.pornhub.com/v", NORMAL_CACHE_ENTRY},
        {"http://own.example/poker", NORMAL_CACHE_ENTRY},
        {"http://h/quiet.html", NORMAL_CACHE_ENTRY, "<title>Nothing here</title>", "text/html"},
    };
    RecordingDisplay display;
    RecordingList list;
    FakeSource* fake = nullptr;
    auto source = std::make_unique<FakeSource>(entries);
    fake = source.get();
    CacheScanner scanner(std::move(source));
    ScanController scan(display, list, ScanSources{nullptr, &scanner, nullptr, nullptr},
                        "own.example");
    scan.LoadPatternTables();
    scan.Start(Only({Category::Adult, Category::Gambling}));

    EXPECT_EQ(fake->opens, 2);
    EXPECT_EQ(scan.WebItemsScanned(), 8);
    struct Row {
        std::string text, type, word, preview;
        bool site;
    };
    const std::vector<Row> expected = {
        {"http://h/poker/room.html", "Web Page", "poker", "http://h/poker/room.html", false},
        {"http://h/login", "Web Page", "casino", "http://h/login", false},
        {"http://h/x.HTM", "Web Page", "slots", "http://h/x.HTM", false},
        {"Cookie:u@roulette.example/", "Cookies", "roulette", "http://roulette.example/", false},
        {"http://www.pornhub.com/v", "Web Page", "pornhub", "http://www.pornhub.com/v", true},
    };
    ASSERT_EQ(list.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Finding& f = list.rows[i];
        EXPECT_EQ(f.Text, expected[i].text);
        EXPECT_EQ(f.TypeText, expected[i].type);
        EXPECT_EQ(f.MatchedWord, expected[i].word);
        EXPECT_EQ(f.PreviewTarget, expected[i].preview);
        EXPECT_EQ(f.SiteHit, expected[i].site);
        EXPECT_EQ(f.Source, FindingSource::Cache);
    }
    EXPECT_EQ(list.redRows, (std::vector<int>{4}));
}

TEST(CacheScanner, StopDuringTheCountPassGivesThePartialCountAndAnEmptyScanPass) {
    std::vector<FakeEntry> entries(5, FakeEntry{"http://a/poker"});
    Harness h;
    CacheScanner scanner(std::make_unique<FakeSource>(entries));
    h.display.onPump = [&] {
        if (h.display.pumps == 2) h.scan.Stop();
    };
    h.display.pumps = 0;
    EXPECT_EQ(scanner.GetCacheURLList(0, "http", h.scan), 2);
    h.display.SetProgressMax(2);
    h.display.progressValue = 1;
    EXPECT_EQ(scanner.GetCacheURLList(1, "http", h.scan), 0);
    EXPECT_EQ(h.scan.WebItemsScanned(), 0);
    EXPECT_EQ(h.display.progressValue, 0);
    EXPECT_TRUE(h.list.rows.empty());
}

TEST(CacheScanner, StopDuringTheScanPassEndsAtTheNextEntry) {
    std::vector<FakeEntry> entries(6, FakeEntry{"http://a/poker"});
    Harness h;
    CacheScanner scanner(std::make_unique<FakeSource>(entries));
    h.display.SetProgressMax(6);
    h.display.onPump = [&] {
        if (h.list.rows.size() == 3) h.scan.Stop();
    };
    EXPECT_EQ(scanner.GetCacheURLList(1, "http", h.scan), 0);
    EXPECT_EQ(h.scan.WebItemsScanned(), 3);
    EXPECT_EQ(h.list.rows.size(), 3u);
    EXPECT_EQ(h.display.progressValue, 3);
}

TEST(CacheScanner, FailingStepsDoNotEndThePhase) {
    std::vector<FakeEntry> entries(
        4, FakeEntry{"http://a/poker.html", NORMAL_CACHE_ENTRY, "<title>t</title>", "text/html"});
    Harness h;
    CacheScanner scanner(std::make_unique<FakeSource>(entries));
    h.display.SetProgressMax(4);
    h.display.onPump = [] { throw std::runtime_error("window gone"); };
    EXPECT_EQ(scanner.GetCacheURLList(0, "http", h.scan), 4);
    EXPECT_EQ(scanner.GetCacheURLList(1, "http", h.scan), 0);
    EXPECT_EQ(h.scan.WebItemsScanned(), 4);
    EXPECT_EQ(h.list.rows.size(), 4u);
    EXPECT_EQ(h.display.fileText, "http://a/poker.html");
}

TEST(CacheScanner, FixtureHomeEndToEnd) {
    testing::TempDir tmp;
    const std::filesystem::path home = testing::CopyFixtureHome(tmp.path());
    const auto profiles = testing::FixtureProfiles(home);
    CacheScanner scanner(std::make_unique<CacheEnumerator>([profiles] { return profiles; }, "ann"));
    RecordingDisplay display;
    RecordingList list;
    ScanController scan(display, list, ScanSources{nullptr, &scanner, nullptr, nullptr},
                        "own.example");
    scan.LoadPatternTables();
    scan.Start(Only({Category::Gambling, Category::Drugs}));

    EXPECT_EQ(scan.WebItemsScanned(), 13 + 2 + 13 + 2 + 2);
    EXPECT_EQ(display.progressMax, 32);
    auto find = [&](const std::string& url) -> const Finding* {
        for (const Finding& f : list.rows)
            if (f.Text == url) return &f;
        return nullptr;
    };
    // From the address, from a title only, and the gzip page read through its coding.
    const Finding* room = find("http://127.0.0.1:8000/poker/room.html");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->MatchedWord, "poker");
    const Finding* login = find("http://127.0.0.1:8000/club/login.html");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->MatchedWord, "wine");
    EXPECT_EQ(find("http://127.0.0.1:8000/gz/cooking-tips.html"), nullptr);
    EXPECT_EQ(find("http://127.0.0.1:8000/index.html"), nullptr);
    for (const Finding& f : list.rows) {
        EXPECT_EQ(f.Source, FindingSource::Cache);
        EXPECT_EQ(f.PreviewTarget, f.Text);  // no cookie host holds a keyword here
    }
}

TEST(CacheScanner, PhaseOverTheDiscoveredProfilesOfAHome) {
    testing::TempDir tmp;
    const std::filesystem::path home = testing::CopyFixtureHome(tmp.path());
    const auto phase = MakeBrowserCachePhase(home.string());
    Harness h;
    EXPECT_EQ(phase->GetCacheURLList(0, "http", h.scan), 32);
    h.display.SetProgressMax(32);
    EXPECT_EQ(phase->GetCacheURLList(1, "http", h.scan), 0);
    EXPECT_EQ(h.scan.WebItemsScanned(), 32);
    EXPECT_EQ(h.display.progressValue, 32);
}

TEST(CacheScanner, StoppedPassLeavesNothingOpen) {
    testing::TempDir tmp;
    const std::filesystem::path home = testing::CopyFixtureHome(tmp.path());
    const auto phase = MakeBrowserCachePhase(home.string());
    Harness h;
    const int before = testing::OpenFdCount();
    h.scan.Stop();  // seen before the first entry, once the enumeration has begun
    for (const int pass : {0, 1}) {
        phase->GetCacheURLList(pass, "http", h.scan);
        EXPECT_EQ(testing::OpenFdCount(), before) << pass;
    }
    EXPECT_EQ(h.scan.WebItemsScanned(), 0);
}

}  // namespace
}  // namespace zentrova
