#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScanController.h"

namespace zentrova {
namespace {

// Records every display and list call as one line, and keeps the state a window would show.
class RecordingWindow : public ScanDisplay, public ResultsList {
  public:
    std::vector<std::string> log;
    std::function<void()> onPump;
    std::string pathText, fileText, scannedCaption, hitCaption;
    bool fileBold = false, timerOn = false, startEnabled = true, stopEnabled = false;
    float min = 0, max = 100, value = 0;
    std::vector<Finding> rows;
    std::vector<int> redRows;
    double widths[3] = {0, 1000, 1200};

    void SetPathText(std::string_view t) override {
        Log("SetPathText " + std::string(t));
        pathText = t;
    }
    void SetPathBold(bool b) override { Log(std::string("SetPathBold ") + (b ? "1" : "0")); }
    void SetFileText(std::string_view t) override {
        Log("SetFileText " + std::string(t));
        fileText = t;
    }
    void SetFileBold(bool b) override {
        Log(std::string("SetFileBold ") + (b ? "1" : "0"));
        fileBold = b;
    }
    void ShowScannedCount(std::int64_t c) override { scannedCaption = " " + std::to_string(c); }
    void ShowHitCount(std::int64_t c) override { hitCaption = " " + std::to_string(c); }
    void ResetCounterCaptions() override {
        Log("ResetCounters");
        scannedCaption = hitCaption = "0";
    }
    void SetProgressMin(float v) override {
        Log("Min " + Num(v));
        min = v;
    }
    void SetProgressMax(float v) override {
        Log("Max " + Num(v));
        max = v;
    }
    void SetProgressValue(float v) override {
        if (v < min || v > max) return;
        value = v;
    }
    float ProgressMax() const override { return max; }
    void PumpMessages() override {
        Log("Pump");
        if (onPump) onPump();
    }
    void SetBusyTimerEnabled(bool on) override {
        Log(std::string("Timer ") + (on ? "1" : "0"));
        timerOn = on;
    }
    bool BusyTimerEnabled() const override { return timerOn; }
    void SetStartEnabled(bool on) override {
        Log(std::string("Start ") + (on ? "1" : "0"));
        startEnabled = on;
    }
    void SetStopEnabled(bool on) override {
        Log(std::string("Stop ") + (on ? "1" : "0"));
        stopEnabled = on;
    }
    void ShowStartHints(bool on) override { Log(std::string("Hints ") + (on ? "1" : "0")); }

    void ClearRows() override {
        Log("ClearRows");
        rows.clear();
        redRows.clear();
    }
    void AddRow(const Finding& f) override { rows.push_back(f); }
    void SetRowRed(int row) override { redRows.push_back(row); }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    double ListWidth() const override { return 7005; }
    double ColumnWidth(int c) const override { return widths[c]; }
    void SetColumnWidth(int c, double w) override {
        Log("Width " + Num(static_cast<float>(w)));
        widths[c] = w;
    }

  private:
    static std::string Num(float v) { return std::to_string(static_cast<long long>(v)); }
    void Log(std::string line) { log.push_back(std::move(line)); }
};

// History and cache phases over a list of URLs; each item goes through the real matcher.
class FakeHistory : public HistoryPhase {
  public:
    std::vector<std::string> urls;
    int scanned = 0;
    void Refresh() override {}
    std::int64_t Count() const override { return static_cast<std::int64_t>(urls.size()); }
    void ScanUrlHistory(ScanController& scan) override {
        scan.Display().SetPathText("Scanning Internet History...");
        for (const auto& url : urls) {
            if (scan.StopRequested()) break;
            scan.Display().PumpMessages();
            ++scanned;
            ++scan.WebItemsScanned();
            std::string word;
            bool site = false;
            if (scan.Matcher().MatchCandidate(url, "", "", word, site))
                scan.AddFinding({url, ItemTypeText(url), word, url, site, FindingSource::History});
            scan.Display().ShowScannedCount(scan.WebItemsScanned());
        }
    }
};

class FakeCache : public CachePhase {
  public:
    std::vector<std::string> urls;
    std::vector<int> passes;
    int examined = 0;
    std::int64_t GetCacheURLList(int nFlag, const std::string& pattern,
                                 ScanController& scan) override {
        EXPECT_EQ(pattern, "http");
        passes.push_back(nFlag);
        std::int64_t counter = 0;
        for (const auto& url : urls) {
            if (scan.StopRequested()) break;
            scan.Display().PumpMessages();
            ++counter;
            if (nFlag != 1) continue;
            ++examined;
            ++scan.WebItemsScanned();
            std::string word;
            bool site = false;
            if (scan.Matcher().MatchCandidate(url, "", "", word, site))
                scan.AddFinding({url, ItemTypeText(url), word, url, site, FindingSource::Cache});
        }
        return nFlag == 1 ? 0 : counter;
    }
};

class FakeDrives : public DriveSource, public DrivePhase {
  public:
    std::vector<DriveEntry> drives;
    std::vector<std::string> files;  // file names found on every drive
    std::vector<std::string> walked;
    double used = 1000;
    double bytesPerFile = 100;
    std::vector<float> progressSeen;
    std::vector<DriveEntry> ListDrives() override { return drives; }
    double UsedBytes(const std::string&) override { return used; }
    void SearchFile(const std::string& path, ScanController& scan) override {
        walked.push_back(path);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (scan.StopRequested()) break;
            ++scan.DiskFilesScanned();
            scan.Display().ShowScannedCount(scan.DiskFilesScanned());
            scan.DriveBytesScanned() += bytesPerFile;
            scan.ShowDriveProgress();
            progressSeen.push_back(static_cast<RecordingWindow&>(scan.Display()).value);
            scan.Display().PumpMessages();
        }
    }
};

struct Rig {
    RecordingWindow window;
    FakeHistory history;
    FakeCache cache;
    FakeDrives drives;
    ScanController controller{window, window, ScanSources{&history, &cache, &drives, &drives},
                              "www.zentrova.example"};
    Rig() {
        controller.LoadPatternTables();
        drives.drives = {{"/", true}, {"/media/usb", false}, {"/home", true}};
    }
};

const CategorySwitches kAdultOnly = {true, false, false, false};

TEST(ScanController, StartRunsItsStepsInOrder) {
    Rig rig;
    rig.controller.Start(kAdultOnly);
    const std::vector<std::string> expectedPrefix = {
        "SetPathBold 1", "Hints 0", "SetPathText System initializing,please wait...", "Min 0",
        "Max 200", "Timer 1", "Pump", "ClearRows", "Start 0", "Stop 1", "ResetCounters",
        "SetFileBold 0", "SetFileText ", "Width 4795",
        // empty history: no scanner, then the cache phase's busy wait
        "Timer 0", "Min 0", "SetPathBold 1", "SetPathText System initializing,please wait...",
        "Min 0", "Max 200", "Timer 1", "Pump", "Timer 0", "Min 0",
        // drive phase
        "Pump", "Min 0", "Max 500000"};
    ASSERT_GE(rig.window.log.size(), expectedPrefix.size());
    EXPECT_EQ(std::vector<std::string>(rig.window.log.begin(),
                                       rig.window.log.begin() + expectedPrefix.size()),
              expectedPrefix);
    EXPECT_EQ(std::vector<std::string>(rig.window.log.end() - 6, rig.window.log.end()),
              (std::vector<std::string>{"Start 1", "Stop 0", "SetFileBold 1",
                                        "SetFileText Scan Completed", "SetPathText ", "Hints 0"}));
    EXPECT_EQ(rig.drives.walked, (std::vector<std::string>{"/", "/home"}));
    EXPECT_EQ(rig.cache.passes, (std::vector<int>{0}));  // empty cache: no scan pass
    EXPECT_FALSE(rig.controller.Running());
}

TEST(ScanController, PhasesRunInOrderAndCountersAreKeptApart) {
    Rig rig;
    rig.history.urls = {"http://a.example/poker", "http://b.example/x",
                        "user@http://c.example/sex"};
    rig.cache.urls = {"http://d.example/nude.html", "http://e.example/"};
    rig.drives.files = {"a.txt", "b.txt"};
    rig.controller.Start({true, false, true, false});
    EXPECT_EQ(rig.cache.passes, (std::vector<int>{0, 1}));
    EXPECT_EQ(rig.history.scanned, 3);
    EXPECT_EQ(rig.cache.examined, 2);
    EXPECT_EQ(rig.controller.WebItemsScanned(), 5);   // history and cache count on together
    EXPECT_EQ(rig.controller.DiskFilesScanned(), 4);  // counted apart, over all drives
    EXPECT_EQ(rig.window.scannedCaption, " 4");
    ASSERT_EQ(rig.window.rows.size(), 3u);
    EXPECT_EQ(rig.window.rows[0].MatchedWord, "poker");
    EXPECT_EQ(rig.window.rows[2].MatchedWord, "nude");
    EXPECT_EQ(rig.window.hitCaption, " 3");
    EXPECT_EQ(rig.window.fileText, "Scan Completed");
    EXPECT_TRUE(rig.window.fileBold);
    EXPECT_FLOAT_EQ(rig.window.value, 500000);
}

TEST(ScanController, NoCategoryOnEmptiesTheListAndReturnsToIdle) {
    Rig rig;
    rig.window.rows.push_back(Finding{});
    rig.history.urls = {"http://a.example/poker"};
    rig.controller.Start({false, false, false, false});
    EXPECT_TRUE(rig.window.rows.empty());
    EXPECT_EQ(rig.window.hitCaption, "0");
    EXPECT_EQ(rig.window.scannedCaption, "0");
    EXPECT_EQ(rig.history.scanned, 0);
    EXPECT_TRUE(rig.drives.walked.empty());
    EXPECT_TRUE(rig.window.startEnabled);
    EXPECT_FALSE(rig.window.stopEnabled);
    EXPECT_FALSE(rig.window.timerOn);
    EXPECT_EQ(rig.window.pathText, "");
    EXPECT_EQ(rig.window.fileText, "");  // no end text
}

enum class StopAt { History, CacheCount, CacheScan, Drive };

TEST(ScanController, StopInEachPhaseSkipsTheRestAndSaysSo) {
    for (StopAt at : {StopAt::History, StopAt::CacheCount, StopAt::CacheScan, StopAt::Drive}) {
        Rig rig;
        rig.history.urls = {"http://a.example/1", "http://a.example/2", "http://a.example/3"};
        rig.cache.urls = {"http://c.example/1", "http://c.example/2"};
        rig.drives.files = {"a.txt", "b.txt", "c.txt"};
        rig.window.onPump = [&] {
            const bool now = (at == StopAt::History && rig.history.scanned == 1) ||
                             (at == StopAt::CacheCount && rig.cache.passes.size() == 1 &&
                              rig.history.scanned == 3) ||
                             (at == StopAt::CacheScan && rig.cache.examined == 1) ||
                             (at == StopAt::Drive && rig.controller.DiskFilesScanned() == 1);
            if (now && rig.window.stopEnabled) rig.controller.Stop();
        };
        rig.controller.Start(kAdultOnly);
        const int phase = static_cast<int>(at);
        // The item in hand when STOP is pressed is finished; no further one is started.
        EXPECT_EQ(rig.history.scanned, at == StopAt::History ? 2 : 3) << phase;
        if (at == StopAt::History) {
            EXPECT_TRUE(rig.cache.passes.empty());
        }
        if (at == StopAt::CacheCount) {
            // A stop in the count pass still runs the scan pass, which ends at once.
            EXPECT_EQ(rig.cache.passes, (std::vector<int>{0, 1}));
            EXPECT_EQ(rig.cache.examined, 0);
        }
        if (at == StopAt::CacheScan) {
            EXPECT_EQ(rig.cache.examined, 2);
        }
        EXPECT_EQ(rig.drives.walked.size(), at == StopAt::Drive ? 1u : 0u) << phase;
        EXPECT_EQ(rig.window.fileText, "Scan stopped by user") << phase;
        EXPECT_TRUE(rig.window.fileBold);
        EXPECT_FLOAT_EQ(rig.window.value, rig.window.max) << phase;
        EXPECT_TRUE(rig.window.startEnabled);
        EXPECT_FALSE(rig.window.stopEnabled);
        EXPECT_FALSE(rig.controller.StopRequested());

        // The next scan is a full one and ends normally.
        rig.window.onPump = nullptr;
        rig.controller.Start(kAdultOnly);
        EXPECT_EQ(rig.window.fileText, "Scan Completed") << phase;
        EXPECT_EQ(rig.drives.walked.size(), at == StopAt::Drive ? 3u : 2u) << phase;
    }
}

TEST(ScanController, NoFixedDriveStillCompletes) {
    Rig rig;
    rig.drives.drives = {{"/media/usb", false}};
    rig.controller.Start(kAdultOnly);
    EXPECT_TRUE(rig.drives.walked.empty());
    EXPECT_EQ(rig.window.fileText, "Scan Completed");
}

TEST(ScanController, NinthFindingNarrowsTheFirstColumn) {
    Rig rig;
    for (int i = 0; i < 10; ++i)
        rig.history.urls.push_back("http://x.example/poker" + std::to_string(i));
    rig.controller.Start({false, false, true, false});
    ASSERT_EQ(rig.window.rows.size(), 10u);
    EXPECT_DOUBLE_EQ(rig.window.widths[0], 7005 - 1000 - 1200 - 10 - 280);
}

TEST(ScanController, SiteHitsAreRed) {
    Rig rig;
    const std::string fragment(SiteFragmentTable().front());
    rig.history.urls = {"http://www." + fragment + ".com/", "http://y.example/sex"};
    rig.controller.Start(kAdultOnly);
    ASSERT_EQ(rig.window.rows.size(), 2u);
    EXPECT_TRUE(rig.window.rows[0].SiteHit);
    EXPECT_EQ(rig.window.redRows, std::vector<int>{0});
}

TEST(ScanController, OwnSiteIsNeverReported) {
    Rig rig;
    rig.history.urls = {"http://www.zentrova.example/sex.html"};
    rig.controller.Start(kAdultOnly);
    EXPECT_TRUE(rig.window.rows.empty());
}

TEST(ScanController, BusyAnimationWrapsAfterItsMaximum) {
    Rig rig;
    rig.window.SetProgressMin(0);
    rig.window.SetProgressMax(200);
    std::vector<float> seen;
    for (int i = 0; i < 202; ++i) {
        rig.controller.BusyTick();
        seen.push_back(rig.window.value);
    }
    EXPECT_FLOAT_EQ(seen[0], 1);
    EXPECT_FLOAT_EQ(seen[199], 200);
    EXPECT_FLOAT_EQ(seen[200], 0);
    EXPECT_FLOAT_EQ(seen[201], 1);
}

TEST(ScanController, DriveProgressRoundsHalvesToEvenAndKeepsValuesBeyondTheMaximum) {
    const struct {
        double used, bytesPerFile;
        int files;
        std::vector<float> expected;
    } cases[] = {
        {1000000, 1, 5, {0, 0, 2, 2, 2}},  // 0.5 → 0, 1.5 → 2, 2.5 → 2 (was 1 after file 2)
        {150, 100, 2, {333333, 333333}},   // 666667 is beyond the bar: not applied
        {0, 100, 2, {0, 0}},               // used bytes unknown: the bar does not move
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.drives.used = c.used;
        rig.drives.bytesPerFile = c.bytesPerFile;
        rig.drives.drives = {{"/", true}};
        rig.drives.files.assign(c.files, "a.bin");
        rig.controller.Start({false, true, false, false});
        std::vector<float> expected = c.expected;
        if (c.used == 1000000) expected[1] = 1;
        EXPECT_EQ(rig.drives.progressSeen, expected) << c.used;
        EXPECT_FLOAT_EQ(rig.window.value, 500000);  // filled when the drive ends
    }
}

}  // namespace
}  // namespace zentrova
