#include "HistoryScanner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BrowserPhases.h"
#include "support/HistoryDbBuilder.h"
#include "support/RecordingDisplay.h"

namespace zentrova {
namespace {

using namespace zentrova::testing;

constexpr CategorySwitches kViolenceAndGambling = {false, true, true, false};

// A home with one Chromium profile holding `rows`, scanned by the real history phase.
struct HistoryRig {
    TempDir work;
    std::string home = work / "home";
    RecordingDisplay display;
    RecordingList list;
    std::unique_ptr<HistoryPhase> phase;
    std::unique_ptr<ScanController> controller;

    explicit HistoryRig(const std::vector<HistoryRow>& rows) {
        MakeDirs(home + "/.config/chromium/Default");
        MakeChromiumHistory(home + "/.config/chromium/Default/History", rows);
        phase = MakeBrowserHistoryPhase(home);
        controller = std::make_unique<ScanController>(
            display, list, ScanSources{phase.get(), nullptr, nullptr, nullptr},
            "www.zentrova.example");
        controller->LoadPatternTables();
    }
};

TEST(HistoryScanner, CutsAfterTheFirstAtAndTypesTheWholeAddress) {
    HistoryRig rig({
        {"http://a.test/poker.html"},
        {"http://poker@b.test/x"},                      // the keyword is cut off
        {"http://x.jpg@c.test/blood@d.test/page"},      // cut after the first "@" only
        {"mailto:someone@", "Poker night"},             // empty cut, hit on the title
        {"http://e.test/plain", "Blood Moon Gallery"},  // title-only hit
        {"http://f.test/nothing", "Nothing here"},
    });
    rig.display.logLabels = true;
    bool boldDuringScan = true;
    rig.display.onPump = [&] {
        if (rig.display.pathText == "Scanning Internet History...")
            boldDuringScan = rig.display.pathBold;
    };
    rig.controller->Start(kViolenceAndGambling);

    ASSERT_EQ(rig.list.rows.size(), 4u);
    const Finding& cut = rig.list.rows[1];
    EXPECT_EQ(cut.Text, "c.test/blood@d.test/page");
    EXPECT_EQ(cut.PreviewTarget, "c.test/blood@d.test/page");
    EXPECT_EQ(cut.MatchedWord, "blood");
    ASSERT_NE(ItemTypeText("http://x.jpg@c.test/blood@d.test/page"),
              ItemTypeText("c.test/blood@d.test/page"));
    EXPECT_EQ(cut.TypeText, ItemTypeText("http://x.jpg@c.test/blood@d.test/page"));

    EXPECT_EQ(rig.list.rows[0].Text, "http://a.test/poker.html");
    EXPECT_EQ(rig.list.rows[0].MatchedWord, "poker");
    EXPECT_EQ(rig.list.rows[2].Text, "");
    EXPECT_EQ(rig.list.rows[2].MatchedWord, "poker");
    EXPECT_EQ(rig.list.rows[3].Text, "http://e.test/plain");
    EXPECT_EQ(rig.list.rows[3].MatchedWord, "blood");
    for (const auto& row : rig.list.rows) {
        EXPECT_EQ(row.Source, FindingSource::History);
        EXPECT_FALSE(row.SiteHit);
    }

    EXPECT_EQ(rig.controller->WebItemsScanned(), 6);
    EXPECT_EQ(rig.display.scannedCount, 6);
    const std::vector<float> expectedProgress = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(std::search(rig.display.progressValues.begin(), rig.display.progressValues.end(),
                            expectedProgress.begin(),
                            expectedProgress.end()) != rig.display.progressValues.end());
    EXPECT_GE(rig.display.pumps, 12);
    EXPECT_FALSE(boldDuringScan);
    EXPECT_NE(std::find(rig.display.labelLog.begin(), rig.display.labelLog.end(),
                        "path:Scanning Internet History..."),
              rig.display.labelLog.end());
}

TEST(HistoryScanner, SiteFragmentHitIsRed) {
    HistoryRig rig({{"http://me@www.pornmaki.test/"}});
    rig.controller->Start({true, false, false, false});
    ASSERT_EQ(rig.list.rows.size(), 1u);
    EXPECT_TRUE(rig.list.rows[0].SiteHit);
    EXPECT_EQ(rig.list.redRows, std::vector<int>{0});
}

TEST(HistoryScanner, StopEndsThePhaseBeforeTheNextEntry) {
    HistoryScopedTmpdir tmp;
    std::vector<HistoryRow> rows;
    for (int i = 0; i < 10; ++i) rows.emplace_back("http://poker.test/" + std::to_string(i));
    HistoryRig rig(rows);
    rig.display.onPump = [&] {
        // Pressed during the third entry.
        if (rig.controller->WebItemsScanned() == 3 && rig.display.stopEnabled)
            rig.controller->Stop();
    };
    rig.controller->Start(kViolenceAndGambling);
    EXPECT_EQ(rig.controller->WebItemsScanned(), 3);
    EXPECT_EQ(rig.list.rows.size(), 3u);
    EXPECT_EQ(rig.display.fileText, "Scan stopped by user");
    EXPECT_TRUE(tmp.Leftovers().empty());
}

TEST(HistoryScanner, WalksMoreThan32766Entries) {
    std::vector<HistoryRow> rows;
    for (int i = 1; i <= 40000; ++i) rows.emplace_back("http://n.test/" + std::to_string(i));
    rows.emplace_back("http://last.test/roulette-poker");
    HistoryRig rig(rows);
    rig.controller->Start(kViolenceAndGambling);
    EXPECT_EQ(rig.controller->WebItemsScanned(), 40001);
    EXPECT_EQ(rig.display.scannedCount, 40001);
    ASSERT_EQ(rig.list.rows.size(), 1u);
    EXPECT_EQ(rig.list.rows[0].Text, "http://last.test/roulette-poker");
}

}  // namespace
}  // namespace zentrova
